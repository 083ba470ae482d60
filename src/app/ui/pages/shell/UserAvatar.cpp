/*
 * Paints a fixed-size circle with the initial that setName derived from the name; the initial also
 * serves as the accessible name.
 */
#include "ui/pages/shell/UserAvatar.h"

#include "ui_kit/C.h"
#include "ui_kit/F.h"
#include "ui_kit/T.h"

#include <QPainter>

UserAvatar::UserAvatar(const Look &look, QWidget *parent) : QWidget(parent), look_(look)
{
    setFixedSize(look.size, look.size);
}

QString UserAvatar::initialOf(const QString &name)
{
    // Trimming comes first, so a name of spaces alone counts as empty and at(0) is never reached
    // on an empty string.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("\u061F");
    // A letter outside the basic plane is two code units.
    return trimmed.left(trimmed.at(0).isHighSurrogate() ? 2 : 1);
}

void UserAvatar::setName(const QString &name)
{
    initial_ = initialOf(name);
    setAccessibleName(initial_);
    update();
}

void UserAvatar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(F::glassLine(), look_.borderWidth));
    p.setBrush(C::onDeepFill());
    // The pen is centred on the outline, so half its width is taken off each side; a border of 1
    // insets by 0.5 and is not clipped.
    const qreal inset = look_.borderWidth / 2;
    p.drawEllipse(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
    const TextStyle style = T::bold(look_.fontSize, C::onDeep());
    p.setFont(style.font);
    p.setPen(style.color);
    p.drawText(rect(), Qt::AlignCenter, initial_);
}
