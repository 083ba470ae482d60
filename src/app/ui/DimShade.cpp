#include "ui/DimShade.h"

#include "ui_kit/C.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QPainter>

#include <cstring>

DimShade::DimShade(QWidget *page) : QWidget(page) {}

void DimShade::showEvent(QShowEvent *event)
{
    takePicture();
    QWidget::showEvent(event);
}

void DimShade::hideEvent(QHideEvent *event)
{
    letPageThrough();
    QWidget::hideEvent(event);
}

void DimShade::resizeEvent(QResizeEvent *event)
{
    // Laid out again at another size, the page no longer matches its picture.
    if (isVisible())
        letPageThrough();
    QWidget::resizeEvent(event);
}

// The window's own picture, where the platform keeps it as an image; null elsewhere.
const QImage *DimShade::windowPicture() const
{
    QBackingStore *store = window()->backingStore();
    QPaintDevice *device = store ? store->paintDevice() : nullptr;
    return device && device->devType() == QInternal::Image ? static_cast<const QImage *>(device) : nullptr;
}

void DimShade::makeRoom()
{
    const QImage *shown = windowPicture();
    if (!shown || size().isEmpty())
        return;
    behind_ = QImage(size() * shown->devicePixelRatio(), shown->format());
    // Written once, so its pages are the process's before the opening copies into them.
    behind_.fill(Qt::transparent);
}

// The window's own picture holds what it last showed; repaints still waiting are made first.
void DimShade::takePicture()
{
    QWidget *window = this->window();
    QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
    const QImage *shown = windowPicture();
    if (!shown)
        return;
    const qreal ratio = shown->devicePixelRatio();
    const QRect area(mapTo(window, QPoint(0, 0)) * ratio, size() * ratio);
    if (area.isEmpty() || !shown->rect().contains(area))
        return;
    if (behind_.size() != area.size() || behind_.format() != shown->format())
        behind_ = QImage(area.size(), shown->format());
    const qsizetype rowBytes = qsizetype(area.width()) * shown->depth() / 8;
    const qsizetype from = qsizetype(area.x()) * shown->depth() / 8;
    for (int y = 0; y < area.height(); ++y)
        std::memcpy(behind_.scanLine(y), shown->constScanLine(area.y() + y) + from, size_t(rowBytes));
    behind_.setDevicePixelRatio(ratio);
    holding_ = true;
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void DimShade::letPageThrough()
{
    if (!holding_)
        return;
    holding_ = false;
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    update();
}

void DimShade::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (holding_)
        painter.drawImage(QPointF(0, 0), behind_);
    QColor dim = C::deeper();
    dim.setAlphaF(dimming);
    painter.fillRect(rect(), dim);
}
