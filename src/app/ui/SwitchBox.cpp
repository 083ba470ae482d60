/*
 * Draws a switch from the button's checked, enabled and focus states and its layout direction,
 * leaving clicks, keys and toggling to QAbstractButton. It keeps no state of its own.
 */
#include "ui/SwitchBox.h"

#include "ui_kit/C.h"
#include "ui_kit/QelTheme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The gap between knob and track: the 46 by 28 switch has a track of 44 by 26, which leaves a knob
// of 20.
constexpr qreal knobInset = 3;

}

SwitchBox::SwitchBox(const QString &id, bool on, QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(id);
    setCheckable(true);
    setChecked(on);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    QelTheme::follow(this, [this] { update(); });
}

void SwitchBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.6);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal round = track.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(track, round, round);
    p.fillPath(shape, isChecked() ? C::accent() : C::lineStrong());
    if (hasFocus()) {
        p.setPen(QPen(C::accentDeep(), 1.5));
        p.drawPath(shape);
    }
    const qreal knob = track.height() - 2 * knobInset;
    // The two conditions cancel out: on stands at the right when reading left to right and at the
    // left when reading right to left, and off is the reverse.
    const bool atEnd = isChecked() != (layoutDirection() == Qt::RightToLeft);
    // Left to right, the knob starts at x 22 when on and at 4 when off.
    const qreal x = atEnd ? track.right() - knobInset - knob : track.left() + knobInset;
    p.setPen(Qt::NoPen);
    p.setBrush(C::white());
    p.drawEllipse(QRectF(x, track.top() + knobInset, knob, knob));
}
