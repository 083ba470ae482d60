#pragma once

#include <QWidget>

// A thin progress line filling from the start edge in the accent.
class LineProgress : public QWidget {
    Q_OBJECT
public:
    explicit LineProgress(qreal height = 4, QWidget *parent = nullptr);

    // 0 to 1; values outside are kept within.
    void setValue(qreal value);
    qreal value() const { return value_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal value_ = 0;
};
