#include "ui/DimShade.h"

#include "ui_kit/C.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QPainter>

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

// The window's own picture holds what it last showed; repaints still waiting are made first.
void DimShade::takePicture()
{
    QWidget *window = this->window();
    QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
    QBackingStore *store = window->backingStore();
    QPaintDevice *device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return;
    const auto *shown = static_cast<const QImage *>(device);
    const qreal ratio = shown->devicePixelRatio();
    const QRect area(mapTo(window, QPoint(0, 0)) * ratio, size() * ratio);
    if (!shown->rect().contains(area))
        return;
    behind_ = shown->copy(area);
    behind_.setDevicePixelRatio(ratio);
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void DimShade::letPageThrough()
{
    if (behind_.isNull())
        return;
    behind_ = QImage();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    update();
}

void DimShade::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!behind_.isNull())
        painter.drawImage(QPointF(0, 0), behind_);
    QColor dim = C::deeper();
    dim.setAlphaF(dimming);
    painter.fillRect(rect(), dim);
}
