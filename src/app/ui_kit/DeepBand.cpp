/*
 * Paints a band from two cached pixmaps, a dithered ground and a faint mark at the end side, with
 * a line along the bottom if its colour is visible. Each layer is stored with a key of what it was
 * made from, so painting rebuilds it just when colour, size, pixel ratio or, for the ground,
 * direction has changed. A theme change therefore needs only a repaint.
 */
#include "ui_kit/DeepBand.h"

#include "ui_kit/C.h"
#include "ui_kit/Dither.h"
#include "ui_kit/F.h"
#include "ui_kit/QelMarkPainter.h"
#include "ui_kit/QelPalette.h"
#include "ui_kit/QelTheme.h"

#include <QCache>
#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

DeepBand::DeepBand(const QMargins &padding, const Mark &mark, QWidget *parent)
    : QWidget(parent), padding_(padding), mark_(mark), content_(new QVBoxLayout(this))
{
    content_->setSpacing(0);
    applyPadding();
    QelTheme::follow(this, [this] { update(); });
}

void DeepBand::applyPadding()
{
    // The padding's left and right are meant for left-to-right layouts and swap in the other
    // direction.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    content_->setContentsMargins(rtl ? padding_.right() : padding_.left(), padding_.top(),
                                 rtl ? padding_.left() : padding_.right(), padding_.bottom());
}

void DeepBand::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange) {
        applyPadding();
        update();
    }
    QWidget::changeEvent(event);
}

QRectF DeepBand::markBox() const
{
    const qreal h = mark_.height;
    const qreal w = QelMarkPainter::designWidth * h / QelMarkPainter::designHeight;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The offset counts from the end edge: in a 400-wide band, a 60-wide mark with offset 10
    // starts at 330, or at 10 when right to left.
    const qreal x = rtl ? mark_.endOffset : width() - mark_.endOffset - w;
    return {x, mark_.topOffset, w, h};
}

qreal DeepBand::markOpacity() const { return QelTheme::current().lightBand() ? 0.05 : 0.075; }

const QPixmap &DeepBand::markLayer()
{
    const QelMarkPainter mark(markOpacity(), C::onDeep());
    const QSizeF size = markBox().size();
    const qreal ratio = devicePixelRatioF();
    const QString key = QStringLiteral("%1/%2/%3x%4@%5").arg(mark.color().rgba()).arg(mark.opacity())
                            .arg(size.width()).arg(size.height()).arg(ratio);
    if (key == layerKey_)
        return layer_;
    layer_ = QPixmap((size * ratio).toSize());
    // Set before painting, so that the painter works in logical units on a pixmap sized in device
    // pixels.
    layer_.setDevicePixelRatio(ratio);
    layer_.fill(Qt::transparent);
    QPainter p(&layer_);
    mark.paint(p, QRectF(QPointF(0, 0), size));
    layerKey_ = key;
    return layer_;
}

const QPixmap &DeepBand::groundLayer()
{
    // Every page's header has a band of the same few sizes: one dithering serves them all.
    static QCache<QString, QPixmap> shared(8);
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    const QString key = QStringLiteral("%1/%2/%3/%4x%5@%6").arg(C::deep().rgba()).arg(C::deeper().rgba())
                            .arg(int(layoutDirection())).arg(pixels.width()).arg(pixels.height()).arg(ratio);
    if (key == groundKey_)
        return ground_;
    // The key is stored even for an empty band, whose null pixmap then counts as up to date.
    groundKey_ = key;
    ground_ = QPixmap();
    if (pixels.isEmpty())
        return ground_;
    if (const QPixmap *made = shared.object(key)) {
        ground_ = *made;
        return ground_;
    }
    // Gradient and dithering are made in device pixels, one value for each; the ratio is set
    // afterwards so that the pixmap draws at the band's logical size.
    ground_ = QPixmap::fromImage(Dither::fill(F::band(QRectF(QPointF(0, 0), pixels), layoutDirection()), pixels));
    ground_.setDevicePixelRatio(ratio);
    // The cache owns what it is given and may delete it once more than eight are held, so it gets
    // its own QPixmap and ground_ stays valid.
    shared.insert(key, new QPixmap(ground_));
    return ground_;
}

void DeepBand::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF all = rect();
    p.drawPixmap(QPointF(0, 0), groundLayer());
    p.drawPixmap(markBox().topLeft(), markLayer());
    const QColor line = C::bandLine();
    if (line.alpha() > 0)
        p.fillRect(QRectF(0, all.height() - 1, all.width(), 1), line);
}
