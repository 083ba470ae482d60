/*
 * Paints a card in layers (fill, ripple, hover tint, outline, focus ring) and leaves shadows,
 * clipping and fading to the CardLook effect. Two animations drive the repaints: one moves the
 * shown colours towards the palette's, the other grows and fades a ripple from the point of the
 * press. Both change stored values and call update(), and paintEvent reads them. A tap is reported
 * when the left button is released, or as soon as an activating key goes down.
 */
#include "ui_kit/CoatCard.h"

#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/QelTheme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr int fadeMs = 200;
constexpr int rippleMs = 350;

CardShape shapeOf(const CoatCard::Look &look) { return {look.radius, true, true}; }

}

CoatCard::CoatCard(QWidget *parent) : CoatCard(Look{}, parent) {}

CoatCard::CoatCard(const Look &look, QWidget *parent)
    : QWidget(parent), look_(look), content_(new QVBoxLayout(this)), effect_(new CardLook(this)),
      fade_(new QVariantAnimation(this)), ripple_(new QVariantAnimation(this))
{
    setObjectName(look.id);
    setAccessibleName(look.label);
    setAttribute(Qt::WA_Hover, look.tappable);
    // The margins add the border, rounded up to whole pixels, to keep content off the outline:
    // padding 12 with a border of 1.5 gives 14.
    const int inset = int(std::ceil(look.borderWidth));
    content_->setContentsMargins(look.padding + QMargins(inset, inset, inset, inset));
    content_->setSpacing(0);
    effect_->setShape(shapeOf(look));
    setGraphicsEffect(effect_);
    setShadow(look.shadow);
    if (look.tappable) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }
    fill_ = targetFill();
    border_ = targetBorder();

    fade_->setDuration(fadeMs);
    fade_->setStartValue(0.0);
    fade_->setEndValue(1.0);
    ripple_->setDuration(rippleMs);
    ripple_->setStartValue(0.0);
    ripple_->setEndValue(1.0);
    connect(ripple_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const qreal t = v.toReal();
        const QRectF r = rect();
        // Distance to the farthest corner, so that the ripple ends up covering the card: a press
        // at (30, 20) on a 100 by 60 card gives hypot(70, 40), about 80.6.
        const qreal far = std::hypot(std::max(rippleAt_.x(), r.width() - rippleAt_.x()),
                                     std::max(rippleAt_.y(), r.height() - rippleAt_.y()));
        rippleRadius_ = far * t;
        // Fades slowly at first: 0.75 is left at half time. At the end it is exactly 0, which
        // makes paintEvent skip the ripple.
        rippleOpacity_ = 1 - t * t;
        update();
    });
    QelTheme::follow(this, [this] { recolour(); });
}

void CoatCard::blurAhead(const Look &look, qreal ratio)
{
    if (look.shadow)
        CardLook::blurAhead(shapeOf(look), CardLook::cardShadows(), ratio);
}

QColor CoatCard::targetFill() const { return look_.fill ? look_.fill() : C::coat(); }

QColor CoatCard::targetBorder() const { return look_.border ? look_.border() : C::line(); }

void CoatCard::setShadow(bool shadow)
{
    look_.shadow = shadow;
    effect_->setShadows(shadow ? CardLook::cardShadows() : QList<CardShadow>{});
}

void CoatCard::setColors(ColorRole fill, ColorRole border)
{
    look_.fill = std::move(fill);
    look_.border = std::move(border);
    recolour();
}

void CoatCard::recolour()
{
    if (look_.shadow)
        effect_->setShadows(CardLook::cardShadows());
    // The fade starts from the colours now shown, not from the old targets, so a change in the
    // middle of a fade goes on without a jump.
    const QColor fromFill = fill_, fromBorder = border_;
    fade_->stop();
    // The previous handler holds its own starting colours; left connected, it would run at each
    // step beside the new one.
    fade_->disconnect(this);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this, fromFill, fromBorder](const QVariant &v) {
        fill_ = C::mix(fromFill, targetFill(), v.toReal());
        border_ = C::mix(fromBorder, targetBorder(), v.toReal());
        update();
    });
    fade_->start();
}

void CoatCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal half = look_.borderWidth / 2;
    // A pen is centred on its path, so the path lies half a border inside: with radius 16 and
    // border 1 it has radius 15.5, and the outline's outer edge meets the card's.
    const QRectF box = QRectF(rect()).adjusted(half, half, -half, -half);
    const QPainterPath shape = CardShape{std::max<qreal>(0, look_.radius - half)}.path(box);
    p.fillPath(shape, fill_);
    if (rippleOpacity_ > 0 && look_.tappable) {
        QColor ink = C::ink();
        ink.setAlphaF(float(0.10 * rippleOpacity_));
        p.save();
        p.setClipPath(shape);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(rippleAt_, rippleRadius_, rippleRadius_);
        p.restore();
    }
    if (look_.tappable && isEnabled() && underMouse()) {
        QColor hover = C::ink();
        hover.setAlphaF(0.03f);
        p.fillPath(shape, hover);
    }
    if (look_.borderWidth > 0) {
        p.setPen(QPen(border_, look_.borderWidth));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }
    if (hasFocus()) {
        p.setPen(QPen(C::accent(), 2));
        p.drawPath(shape);
    }
}

void CoatCard::startRipple(const QPointF &at)
{
    rippleAt_ = at;
    // start() does nothing on a running animation, so a second press within the 350 ms needs this
    // stop to begin its own ripple.
    ripple_->stop();
    ripple_->start();
}

void CoatCard::mousePressEvent(QMouseEvent *event)
{
    if (!look_.tappable || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    startRipple(event->position());
}

void CoatCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (!look_.tappable || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Qt sends the release to the pressed widget wherever the pointer is, so letting go outside
    // the card cancels the tap.
    if (rect().contains(event->position().toPoint()))
        emit tapped();
}

void CoatCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        effect_->setOpacity(isEnabled() ? 1 : fadedOpacity);
        if (look_.tappable)
            setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    QWidget::changeEvent(event);
}

void CoatCard::keyPressEvent(QKeyEvent *event)
{
    const bool activate = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!look_.tappable || !activate) {
        QWidget::keyPressEvent(event);
        return;
    }
    startRipple(rect().center());
    emit tapped();
}
