#pragma once

#include <QListView>
#include <QTimer>

class VisitLogDelegate;
class VisitLogModel;

// The visit log's entries, painted by its delegate. It stands inside the
// screen's scrolling column and is as tall as its entries, so the form above
// it scrolls away with them; only the entries in sight are painted. Entries
// are measured and laid out a batch per turn of the event loop: a long log
// shows its first entries at once and grows to its full height.
class VisitLogView : public QListView {
    Q_OBJECT
public:
    static constexpr int layoutBatch = 100;

    explicit VisitLogView(QWidget *parent = nullptr);

    VisitLogModel *logModel() const { return model_; }
    VisitLogDelegate *delegate() const { return delegate_; }
    // Where the entry at the row stands inside the view.
    QRect entryRect(int row) const;
    // Every entry is measured and the view is as tall as all of them.
    bool fitted() const { return measured_ == model()->rowCount(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitHeight();
    void measureNext();

    VisitLogModel *model_;
    VisitLogDelegate *delegate_;
    QTimer measuring_;
    int measured_ = 0;
    int height_ = 0;
};
