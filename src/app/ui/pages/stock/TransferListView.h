#pragma once

#include "ui/pages/stock/TransferListCard.h"

#include <QListView>

class TransferListModel;

// The transfer list ("trn.list"): painted cards over a model, so a long inbox
// costs no widget per transfer. A tap on a card is reported with its document id.
class TransferListView : public QListView {
    Q_OBJECT
public:
    explicit TransferListView(QWidget *parent = nullptr);

    TransferListModel *transfers() const { return model_; }

    // Where the part of a test key stands in the viewport: "trn.row.<rid>" the
    // card, "trn.state.<rid>" its state chip; empty when it is not shown.
    QRect rectOf(const QString &key) const;
    // What the card of the transfer shows, as painted now.
    TransferListCard cardOf(qint64 rid) const;

signals:
    void opened(qint64 rid);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Enter or Space on the card with the keyboard opens it, as a tap does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    TransferListModel *model_;
};
