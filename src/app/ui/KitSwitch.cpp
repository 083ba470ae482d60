/*
 * Paints the switch from the button's own checked, focus and enabled states, at a fixed size. Both
 * knob places are worked out left to right and then mirrored by visualRect for the layout
 * direction.
 */
#include "ui/KitSwitch.h"

#include "ui_kit/C.h"

#include <QPainter>
#include <QStyle>

KitSwitch::KitSwitch(const QString &id, QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(id);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KitSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.6);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    p.setPen(hasFocus() ? QPen(C::accentDeep(), 2) : Qt::NoPen);
    p.setBrush(isChecked() ? C::accent() : C::lineStrong());
    p.drawRoundedRect(track, radius, radius);

    // At 44 by 26 the track is 42 by 24 and the knob 18, starting at x = 4 when off and 22 when
    // on; right to left swaps the two.
    const qreal knob = track.height() - 6;
    const QRectF startKnob(track.left() + 3, track.top() + 3, knob, knob);
    const QRectF endKnob(track.right() - 3 - knob, track.top() + 3, knob, knob);
    const QRectF atStart = QStyle::visualRect(layoutDirection(), rect(), startKnob.toRect());
    const QRectF atEnd = QStyle::visualRect(layoutDirection(), rect(), endKnob.toRect());
    p.setPen(Qt::NoPen);
    p.setBrush(C::white());
    p.drawEllipse(isChecked() ? atEnd : atStart);
}
