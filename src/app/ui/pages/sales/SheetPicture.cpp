/*
 * Ties the widget's fixed size to the image and the given width, and paints by mapping the exposed
 * rectangle back to image pixels.
 */
#include "ui/pages/sales/SheetPicture.h"

#include <QPaintEvent>
#include <QPainter>

SheetPicture::SheetPicture(QWidget *parent) : QWidget(parent) {}

void SheetPicture::setImage(QImage image)
{
    image_ = std::move(image);
    fit();
    update();
}

void SheetPicture::setShownWidth(int width)
{
    shownWidth_ = std::max(width, 1);
    fit();
}

void SheetPicture::fit()
{
    if (image_.isNull() || shownWidth_ < 1)
        return;
    // An 800 by 1200 image shown 400 wide becomes 600 high; a very flat one keeps 1 pixel.
    const int height = qRound(double(shownWidth_) * image_.height() / image_.width());
    setFixedSize(shownWidth_, std::max(height, 1));
}

void SheetPicture::paintEvent(QPaintEvent *event)
{
    if (image_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // One factor serves both axes because fit() keeps the proportions.
    const double factor = double(image_.width()) / width();
    const QRect exposed = event->rect();
    const QRectF source(exposed.x() * factor, exposed.y() * factor, exposed.width() * factor,
                        exposed.height() * factor);
    painter.drawImage(QRectF(exposed), image_, source);
}
