#pragma once

#include <QListView>

class VisitLogDelegate;
class VisitLogModel;

// The visit log's entries, painted by its delegate. It stands inside the
// screen's scrolling column and is as tall as its entries, so the form above
// it scrolls away with them; only the entries in sight are painted.
class VisitLogView : public QListView {
    Q_OBJECT
public:
    explicit VisitLogView(QWidget *parent = nullptr);

    VisitLogModel *logModel() const { return model_; }
    VisitLogDelegate *delegate() const { return delegate_; }
    // Where the entry at the row stands inside the view.
    QRect entryRect(int row) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitHeight();

    VisitLogModel *model_;
    VisitLogDelegate *delegate_;
};
