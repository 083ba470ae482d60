/*
 * Decodes the bytes once when they are set and fits the kept image to the box at each paint, so a
 * resize needs no new decoding.
 */
#include "ui/PictureBox.h"

#include <QPainter>

PictureBox::PictureBox(const QString &id, int height, QWidget *parent) : QWidget(parent)
{
    setObjectName(id);
    setFixedHeight(height);
}

bool PictureBox::setPicture(const QByteArray &bytes)
{
    image_ = QImage::fromData(bytes);
    update();
    return !image_.isNull();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    if (image_.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // A 200x100 picture in a 300x300 box becomes 300x150, drawn 75 from the top.
    const QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect at(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    p.drawImage(at, image_);
}
