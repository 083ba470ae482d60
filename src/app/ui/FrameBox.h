#pragma once

#include <QWidget>

class QHBoxLayout;
class QPainter;

// A framed box of a fixed height: on the card colour when filled, on the faint
// divider colour otherwise; its content stands at the start, vertically centred.
class FrameBox : public QWidget {
    Q_OBJECT
public:
    FrameBox(qreal height, bool filled, QWidget *parent = nullptr);

    QHBoxLayout *content() const { return content_; }
    void setFilled(bool filled);
    bool isFilled() const { return filled_; }

    // The frame alone, for the boxes that paint themselves (pickers, dates).
    static void paintFrame(QPainter &painter, const QRectF &rect, bool filled);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *content_;
    bool filled_;
};
