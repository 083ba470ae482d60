#pragma once

#include <QWidget>

// A row that places its children itself: again on every resize, on every
// change of a child's size hint and on a change of direction.
class PlacingRow : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    virtual void place() = 0;

    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
};
