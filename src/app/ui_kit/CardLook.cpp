#include "ui_kit/CardLook.h"

#include "ui_kit/C.h"

#include <QBackingStore>
#include <QCache>
#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPaintEngine>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace {

// How far a blur reaches beyond the shape it blurs.
qreal reach(const CardShadow &s) { return s.blur * 1.5 + 1; }

QRectF shadowRect(const QRectF &card, const CardShadow &s)
{
    return card.adjusted(-s.spread, -s.spread, s.spread, s.spread).translated(s.offset);
}

// Qt's own blur, reached through a one-item scene: the effect is public API, its function is not.
QImage blurred(const QImage &image, qreal radius)
{
    QGraphicsScene scene;
    auto *item = scene.addPixmap(QPixmap::fromImage(image));
    auto *blur = new QGraphicsBlurEffect;
    blur->setBlurRadius(radius);
    blur->setBlurHints(QGraphicsBlurEffect::QualityHint);
    item->setGraphicsEffect(blur);
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    const QRectF all(QPointF(0, 0), image.size());
    scene.render(&painter, all, all);
    return out;
}

// One stretch of a shadow along one axis: where it comes from in the image
// (device pixels) and where it goes (logical pixels).
struct Span {
    qreal from, fromLength, to, toLength;
};

// The image's ends as they are and, when the target is longer, its middle
// pixel stretched over the rest.
QList<Span> spans(int imageLength, qreal scale, qreal cornerPixels, qreal at, qreal length)
{
    const qreal drawnLength = imageLength / scale;
    if (length <= drawnLength + 0.5 / scale)
        return {{0, qreal(imageLength), at, length}};
    const qreal end = cornerPixels, middle = imageLength - 2 * cornerPixels;
    return {{0, end, at, end / scale},
            {end, middle, at + end / scale, length - 2 * end / scale},
            {end + middle, end, at + length - end / scale, end / scale}};
}

}

QPainterPath CardShape::path(const QRectF &rect) const
{
    const qreal r = std::min({radius, rect.width() / 2, rect.height() / 2});
    const qreal t = roundTop ? r : 0, b = roundBottom ? r : 0;
    QPainterPath path;
    path.moveTo(rect.left() + t, rect.top());
    path.lineTo(rect.right() - t, rect.top());
    path.arcTo(QRectF(rect.right() - 2 * t, rect.top(), 2 * t, 2 * t), 90, -90);
    path.lineTo(rect.right(), rect.bottom() - b);
    path.arcTo(QRectF(rect.right() - 2 * b, rect.bottom() - 2 * b, 2 * b, 2 * b), 0, -90);
    path.lineTo(rect.left() + b, rect.bottom());
    path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * b, 2 * b, 2 * b), 270, -90);
    path.lineTo(rect.left(), rect.top() + t);
    path.arcTo(QRectF(rect.left(), rect.top(), 2 * t, 2 * t), 180, -90);
    path.closeSubpath();
    return path;
}

CardLook::CardLook(QObject *parent) : QGraphicsEffect(parent) {}

void CardLook::setShape(const CardShape &shape)
{
    shape_ = shape;
    update();
}

void CardLook::setShadows(const QList<CardShadow> &shadows)
{
    shadows_ = shadows;
    updateBoundingRect();
    update();
}

void CardLook::setOpacity(qreal opacity)
{
    opacity_ = opacity;
    update();
}

QList<CardShadow> CardLook::cardShadows()
{
    return {{C::shadowNear(), QPointF(0, 1), 2, 0}, {C::shadowFar(), QPointF(0, 12), 30, -16}};
}

QRectF CardLook::boundingRectFor(const QRectF &rect) const
{
    QRectF bounds = rect;
    for (const CardShadow &s : shadows_) {
        const qreal r = reach(s);
        bounds |= shadowRect(rect, s).adjusted(-r, -r, r, r);
    }
    return bounds;
}

namespace {

// A blurred shape is the same all along a straight side, so a shape just long
// enough for both corners and the blur between them stands for every longer one:
// its middle stretches. Cards of one look then share one blur, whatever their size.
qreal cornerReach(const CardShape &shape, const CardShadow &shadow) { return std::ceil(shape.radius + 2 * reach(shadow)); }

// A wide blur keeps no detail finer than itself, so it is drawn and blurred where it spans
// this many pixels and scaled up as it is drawn: a fraction of the pixels to blur.
constexpr qreal blurPixels = 8;

// Image pixels per logical pixel of the shadow's picture.
qreal pictureScale(const CardShadow &shadow, qreal ratio)
{
    return shadow.blur * ratio > blurPixels ? blurPixels / shadow.blur : ratio;
}

// The pixels of a blurred corner along one side, from the picture's edge to the stretched middle.
int cornerPixels(const CardShape &shape, const CardShadow &shadow, qreal scale)
{
    return int(std::ceil((reach(shadow) + cornerReach(shape, shadow)) * scale));
}

// The shortest side of a body whose picture has one pixel between its corners, which stretches.
qreal longSide(const CardShape &shape, const CardShadow &shadow, qreal scale)
{
    return (2 * cornerPixels(shape, shadow, scale) + 1) / scale - 2 * reach(shadow);
}

// Along one side: the picture's pixels and the length of the body drawn in them. A body at
// least that long shares that picture; a shorter one is drawn whole.
std::pair<int, qreal> pictureSide(qreal body, qreal longest, qreal outside, qreal scale)
{
    const qreal drawn = std::min(body, longest);
    return {int(std::ceil((drawn + outside) * scale - 1e-6)), drawn};
}

// The shadow of a body that size, as blurred once for every body of its look.
QImage shadowImage(const CardShape &shape, const QSizeF &body, const CardShadow &shadow, qreal ratio)
{
    // Counted in KiB: a card narrower than its blur has a shadow of its own width, and a page
    // shows many widths, which a cache of a few dozen entries would blur again at every paint.
    static QCache<QString, QImage> cache(32 * 1024);
    const qreal scale = pictureScale(shadow, ratio), r = reach(shadow);
    const qreal longest = longSide(shape, shadow, scale);
    const auto [width, drawnWidth] = pictureSide(body.width(), longest, 2 * r, scale);
    const auto [height, drawnHeight] = pictureSide(body.height(), longest, 2 * r, scale);
    const QString key = QStringLiteral("%1x%2/%3x%4/%5/%6/%7/%8%9/%10")
                            .arg(width).arg(height).arg(drawnWidth).arg(drawnHeight).arg(shadow.color.rgba())
                            .arg(shadow.blur).arg(shape.radius)
                            .arg(shape.roundTop).arg(shape.roundBottom).arg(scale);
    if (const QImage *hit = cache.object(key))
        return *hit;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Each side exactly: a short body's picture is rounded up to whole pixels.
        painter.scale(width / (drawnWidth + 2 * r), height / (drawnHeight + 2 * r));
        painter.fillPath(shape.path(QRectF(QPointF(r, r), QSizeF(drawnWidth, drawnHeight))), shadow.color);
    }
    QImage out = blurred(image, shadow.blur * scale);
    out.setDevicePixelRatio(scale);
    cache.insert(key, new QImage(out), std::max<qsizetype>(1, out.sizeInBytes() / 1024));
    return out;
}

}

// A body longer than its blurred corners on both sides, as every such card's shadow is drawn from.
void CardLook::blurAhead(const CardShape &shape, const QList<CardShadow> &shadows, qreal ratio)
{
    for (const CardShadow &shadow : shadows) {
        const qreal longer = longSide(shape, shadow, pictureScale(shadow, ratio));
        shadowImage(shape, QSizeF(longer, longer), shadow, ratio);
    }
}

void CardLook::_drawShadow(QPainter *painter, const QRectF &card, const CardShadow &shadow, qreal ratio) const
{
    const qreal r = reach(shadow);
    const QRectF body = shadowRect(card, shadow);
    const QImage image = shadowImage(shape_, body.size(), shadow, ratio);
    const qreal scale = image.devicePixelRatio();
    const int corner = cornerPixels(shape_, shadow, scale);
    const QRectF target = body.adjusted(-r, -r, r, r);
    painter->save();
    // A picture blurred small is scaled up smoothly; one at the device's pixels lands pixel for pixel.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, scale < ratio);
    for (const Span &x : spans(image.width(), scale, corner, target.left(), target.width()))
        for (const Span &y : spans(image.height(), scale, corner, target.top(), target.height()))
            painter->drawImage(QRectF(x.to, y.to, x.toLength, y.toLength), image,
                               QRectF(x.from, y.from, x.fromLength, y.fromLength));
    painter->restore();
}

namespace {

// A bare container draws nothing of its own: only what it holds can reach a corner. The type
// is asked of the language, since a class without its own meta-object tells Qt it is a QWidget.
bool drawsNothing(const QWidget *widget)
{
    return typeid(*widget) == typeid(QWidget) && !widget->autoFillBackground() && widget->styleSheet().isEmpty();
}

// Whether a widget under `parent`, which lies at `offset` in the card, draws into one of the corners.
bool drawsInto(const QWidget *parent, const QPoint &offset, const QList<QRect> &corners)
{
    for (const QWidget *child : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->isHidden() || child->isWindow())
            continue;
        const QRect area = child->geometry().translated(offset);
        if (std::none_of(corners.cbegin(), corners.cend(), [&](const QRect &c) { return area.intersects(c); }))
            continue;
        if (!drawsNothing(child) || drawsInto(child, area.topLeft(), corners))
            return true;
    }
    return false;
}

}

// Whether a card or other widget with its own effect lies within the card. Drawn into some
// other picture, Qt paints such a widget with a painter of its own, which it cannot open
// while the card's is open there, so the card is then drawn into a picture of its own first.
bool CardLook::_holdsAnEffect() const
{
    const auto *card = qobject_cast<const QWidget *>(parent());
    if (!card)
        return false;
    const QList<QWidget *> within = card->findChildren<QWidget *>();
    return std::any_of(within.cbegin(), within.cend(), [card](const QWidget *w) {
        return !w->isWindow() && w->graphicsEffect() && w->graphicsEffect()->isEnabled() && w->isVisibleTo(card);
    });
}

// Whether a child of the card draws into one of its rounded corners, which must then be cut.
bool CardLook::_childInCorner() const
{
    const auto *card = qobject_cast<const QWidget *>(parent());
    if (!card)
        return true;
    const int r = int(std::ceil(shape_.radius));
    const QRect all = card->rect();
    QList<QRect> corners;
    if (shape_.roundTop)
        corners << QRect(all.left(), all.top(), r, r) << QRect(all.right() - r + 1, all.top(), r, r);
    if (shape_.roundBottom)
        corners << QRect(all.left(), all.bottom() - r + 1, r, r)
                << QRect(all.right() - r + 1, all.bottom() - r + 1, r, r);
    return drawsInto(card, QPoint(0, 0), corners);
}

namespace {

// The window's own picture, when the card is painted straight into it: Qt then gives the card
// a painter of its own on the window, never one shared with a caller as a grab does.
QImage *windowImage(QPainter *painter, const QObject *owner)
{
    const auto *card = qobject_cast<const QWidget *>(owner);
    QBackingStore *store = card ? card->window()->backingStore() : nullptr;
    QPaintDevice *device = painter->device();
    if (!store || !device || device != store->paintDevice() || device->devType() != QInternal::Image)
        return nullptr;
    auto *image = static_cast<QImage *>(device);
    const QImage::Format format = image->format();
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied ? image : nullptr;
}

// What lay behind one corner of the card before its children drew over it, kept only where
// the corner lies outside the card's shape, with the shape's anti-aliased edge.
struct CornerPatch {
    QPoint at;
    QImage behind;
};

QImage outsideOnly(QImage behind, const QPainterPath &outside, const QTransform &toPatch)
{
    QImage coverage(behind.size(), QImage::Format_Alpha8);
    coverage.fill(0);
    QPainter mask(&coverage);
    mask.setRenderHint(QPainter::Antialiasing);
    mask.setTransform(toPatch);
    mask.fillPath(outside, Qt::color1);
    mask.end();
    behind = std::move(behind).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter cut(&behind);
    cut.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    cut.drawImage(0, 0, coverage);
    return behind;
}

QList<CornerPatch> patchesBehind(const QImage &window, const QTransform &toDevice, const QRectF &card,
                                 const CardShape &shape)
{
    const qreal r = shape.radius;
    QList<QRectF> corners;
    if (shape.roundTop)
        corners << QRectF(card.left(), card.top(), r, r) << QRectF(card.right() - r, card.top(), r, r);
    if (shape.roundBottom)
        corners << QRectF(card.left(), card.bottom() - r, r, r) << QRectF(card.right() - r, card.bottom() - r, r, r);
    QPainterPath outside;
    outside.setFillRule(Qt::OddEvenFill);
    outside.addRect(card);
    outside.addPath(shape.path(card));
    QList<CornerPatch> patches;
    for (const QRectF &corner : std::as_const(corners)) {
        const QRect at = toDevice.mapRect(corner).toAlignedRect() & window.rect();
        if (!at.isEmpty())
            patches.append({at.topLeft(), outsideOnly(window.copy(at), outside,
                                                      toDevice * QTransform::fromTranslate(-at.x(), -at.y()))});
    }
    return patches;
}

// Lays a picture taken of the window back over it, pixel for pixel, within the painter's clip.
void layBack(QPainter *painter, const QPoint &at, const QImage &picture)
{
    painter->save();
    painter->setTransform(painter->deviceTransform().inverted(), true);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->drawImage(at, picture);
    painter->restore();
}

}

// The card and its children draw straight into the window, and only the part that changed,
// as any widget without an effect. Where a child reaches into a rounded corner, what lay
// behind the corner is put back over it.
void CardLook::draw(QPainter *painter)
{
    QImage *window = windowImage(painter, parent());
    if (_drawnWhole(window != nullptr)) {
        if (opacity_ < 1)
            _drawFaded(painter);
        else
            drawCard(painter);
        return;
    }
    const QRectF card = sourceBoundingRect(Qt::LogicalCoordinates);
    const QTransform toDevice = painter->deviceTransform();
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1;
    for (const CardShadow &s : shadows_)
        _drawShadow(painter, card, s, ratio);
    const QList<CornerPatch> patches =
        window && _childInCorner() ? patchesBehind(*window, toDevice, card, shape_) : QList<CornerPatch>();
    if (window)
        _drawSourceAside(painter);
    else
        drawSource(painter);
    for (const CornerPatch &patch : patches)
        layBack(painter, patch.at, patch.behind);
}

// Drawn into some other picture (a grab), a card that holds a card of its own or whose content
// reaches its corners is drawn whole and cut. A faded card is drawn whole in the window too, and
// shows just what a grab of it shows: drawn into the window, a faded card painted again (the
// pointer coming onto it was enough) showed as its shadow alone.
bool CardLook::_drawnWhole(bool onWindow) const
{
    return opacity_ < 1 || (!onWindow && (_holdsAnEffect() || _childInCorner()));
}

// Qt opens a painter of its own on the window for each widget with an effect (a card within
// the card), and the window takes one painter at a time: the card's is closed while its
// content draws, and opened again on the same part of the window after.
void CardLook::_drawSourceAside(QPainter *painter)
{
    QPaintDevice *window = painter->device();
    const QRegion changed = painter->paintEngine()->systemClip();
    const QTransform world = painter->worldTransform();
    const QPainter::RenderHints hints = painter->renderHints();
    painter->end();
    drawSource(painter);
    painter->begin(window);
    painter->setRenderHints(hints);
    if (!changed.isEmpty()) {
        painter->setTransform(painter->deviceTransform().inverted());
        painter->setClipRegion(changed);
    }
    painter->setWorldTransform(world);
}

void CardLook::_drawFaded(QPainter *painter)
{
    // Faded as a whole: the card is laid out opaque first, so its fill still hides its own shadows.
    const QRectF bounds = boundingRectFor(sourceBoundingRect(Qt::LogicalCoordinates)).toAlignedRect();
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1;
    QImage layer((bounds.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter opaque(&layer);
        opaque.translate(-bounds.topLeft());
        drawCard(&opaque);
    }
    painter->save();
    painter->setOpacity(painter->opacity() * opacity_);
    painter->drawImage(bounds.topLeft(), layer);
    painter->restore();
}

void CardLook::drawCard(QPainter *painter)
{
    QPoint offset;
    QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (source.isNull())
        return;
    const qreal ratio = source.devicePixelRatio();
    const QSizeF size = source.deviceIndependentSize();
    for (const CardShadow &s : shadows_)
        _drawShadow(painter, QRectF(QPointF(offset), size), s, ratio);
    // Only what lies outside the shape goes, anti-aliased at its edge: the
    // corners, cleared in the card's own picture, which nothing else holds.
    const QRectF bounds(QPointF(0, 0), size);
    QPainterPath outside;
    outside.setFillRule(Qt::OddEvenFill);
    outside.addRect(bounds);
    outside.addPath(shape_.path(bounds));
    {
        QPainter corners(&source);
        corners.setRenderHint(QPainter::Antialiasing);
        corners.setCompositionMode(QPainter::CompositionMode_Clear);
        corners.fillPath(outside, QBrush(Qt::SolidPattern));
    }
    painter->drawPixmap(offset, source);
}
