/*
 * Shows a date in a frame and lets the user change it through a picker opened by a click. A picked
 * date passes through setDate(), which also renews the accessible name, before the picked signal
 * goes out. setDate() on its own emits nothing.
 */
#include "ui/DateBox.h"

#include "core/Fmt.h"
#include "ui/FrameBox.h"
#include "ui_kit/C.h"
#include "ui_kit/DatePicker.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/T.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr qreal dateBoxSide = 12;
constexpr qreal textSize = 14;

}

DateBox::DateBox(const QDate &date, const QString &id, QWidget *parent) : QAbstractButton(parent), date_(date)
{
    setObjectName(id);
    setFixedHeight(height);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(shownText());
    connect(this, &QAbstractButton::clicked, this, &DateBox::openPicker);
    QelTheme::follow(this, [this] { update(); });
}

void DateBox::setDate(const QDate &date)
{
    date_ = date;
    setAccessibleName(shownText());
    update();
}

DatePicker *DateBox::picker() const { return picker_.data(); }

// An invalid date gives an empty text, for the painting and the accessible name alike.
QString DateBox::shownText() const { return date_.isValid() ? Fmt::day(date_.startOfDay()) : QString(); }

QSize DateBox::sizeHint() const
{
    const qreal text = QFontMetricsF(T::reg(textSize).font).horizontalAdvance(shownText());
    return QSizeF(text + 2 * dateBoxSide, height).toSize();
}

void DateBox::openPicker()
{
    // The QPointer turns null once the picker is deleted, so a further click opens a second one
    // only after the first has gone.
    if (picker_)
        return;
    picker_ = new DatePicker(date_, this);
    connect(picker_, &DatePicker::picked, this, [this](const QDate &date) {
        // Set before the signal, so a slot that reads date() already gets the new value.
        setDate(date);
        emit picked(date);
    });
    picker_->show();
}

void DateBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    FrameBox::paintFrame(p, rect(), true);
    const QString text = shownText();
    const QRectF inner = QRectF(rect()).adjusted(dateBoxSide, 0, -dateBoxSide, 0);
    TextStyle style = T::reg(textSize);
    // One line, shrunk until it fits the box.
    const qreal natural = QFontMetricsF(style.font).horizontalAdvance(text);
    // A text 140 wide in a space of 100 gets size 14 * 100 / 140 = 10, and the size never drops
    // below 6. The second test prevents a division by zero when the text is empty and the box is
    // narrower than its margins.
    if (natural > inner.width() && natural > 0)
        style = T::reg(std::max<qreal>(6, textSize * inner.width() / natural));
    p.setFont(style.font);
    p.setPen(style.color);
    // The digits run left to right; the date still stands at the start of the box.
    p.setLayoutDirection(Qt::LeftToRight);
    // The painter's direction is now fixed, so the starting side is taken from the widget's own
    // direction, and AlignAbsolute keeps it from being mirrored.
    const Qt::Alignment start = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    p.drawText(inner, Qt::AlignVCenter | start | Qt::AlignAbsolute, text);
}
