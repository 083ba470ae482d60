#pragma once

#include <QListView>

class SourceInvoiceModel;

// The source invoices ("src.list"): painted cards over a filtered model, so a
// key in the search repaints the cards in view and builds no widget.
class SourceInvoiceView : public QListView {
    Q_OBJECT
public:
    explicit SourceInvoiceView(QWidget *parent = nullptr);

    SourceInvoiceModel *invoices() const { return model_; }
    // Where the card of "src.row.<iid>" stands in the viewport; empty when it is not shown.
    QRect rectOf(const QString &key) const;

signals:
    void picked(qint64 iid);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Enter or Space on the card with the keyboard opens it, as a tap does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    SourceInvoiceModel *model_;
};
