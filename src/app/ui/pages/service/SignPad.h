#pragma once

#include "print/SrvMedia.h"
#include "ui/pages/service/SignPainter.h"

#include <QList>
#include <QWidget>
#include <memory>

// The box the customer signs in with the mouse, a pen or a finger: each drag
// adds one stroke to the shared list. While the list is empty it shows how to
// sign.
class SignPad : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal radius = 14;

    explicit SignPad(std::shared_ptr<QList<SrvMedia::Stroke>> strokes, QWidget *parent = nullptr);

signals:
    // A stroke began or grew.
    void drawn();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    std::shared_ptr<QList<SrvMedia::Stroke>> strokes_;
    SignPainter painter_;
};
