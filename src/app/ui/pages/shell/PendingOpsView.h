#pragma once

#include "ui/pages/shell/PendingCardDelegate.h"

#include <QListView>

class PendingOpsModel;

// The list of the pending operations page ("pend.list"): painted cards over a
// model, so a long queue costs no widget per operation. A press on a card's
// button is reported with the operation's id.
class PendingOpsView : public QListView {
    Q_OBJECT
public:
    static constexpr int layoutBatch = 100;

    explicit PendingOpsView(QWidget *parent = nullptr);

    PendingOpsModel *operations() const { return model_; }

    // Where the part of a test key stands in the viewport: "pend.<id>" the card,
    // "pend.fixtax.<id>", "pend.again.<id>", "pend.del.<id>" its buttons,
    // "pend.reason.<id>" its reason line; empty when it is not shown.
    QRect rectOf(const QString &key) const;
    // What the card of the operation shows, as painted now.
    PendingCard cardOf(qint64 id) const;

signals:
    void buttonPressed(PendingCardDelegate::Button button, qint64 id);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    PendingCardDelegate::Layout layoutAt(const QModelIndex &index) const;

    PendingOpsModel *model_;
};
