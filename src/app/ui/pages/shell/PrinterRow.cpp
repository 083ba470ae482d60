/*
 * Paints a selectable row with a title, a subtitle and, when selected, a check mark at the
 * trailing edge. Measuring and painting both take their texts from texts() and their width from
 * textWidth, so the height that heightForWidth returns fits what paintEvent draws. Colours and
 * styles are read again at each paint, which is why a theme change needs no more than an update.
 */
#include "ui/pages/shell/PrinterRow.h"

#include "ui_kit/C.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"
#include "ui_kit/TextPainter.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

constexpr qreal pad = 12;
constexpr qreal gap = 3;
constexpr qreal checkSize = 22;
constexpr qreal printerRowRadius = 12;

}

struct PrinterRow::Texts {
    TextPainter title;
    TextPainter subtitle;
};

PrinterRow::PrinterRow(const QString &title, const QString &subtitle, const QString &id, QWidget *parent)
    : QAbstractButton(parent), title_(title), subtitle_(subtitle)
{
    setObjectName(id);
    // paintEvent draws title_ itself; the button's own text is what accessibility tools read as
    // its name.
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QelTheme::follow(this, [this] { update(); });
}

void PrinterRow::setSelected(bool selected)
{
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

PrinterRow::Texts PrinterRow::texts() const
{
    // Leading alignment follows the direction set here, so the same settings serve both
    // left-to-right and right-to-left. Text beyond its line limit is elided, which bounds the row
    // at one title line and two subtitle lines.
    const auto line = [this](const QString &text, const TextStyle &style, int lines) {
        TextPainter t;
        t.text = text;
        t.style = style;
        t.maxLines = lines;
        t.elide = true;
        t.alignment = Qt::AlignLeading | Qt::AlignTop;
        t.direction = layoutDirection();
        return t;
    };
    return {line(title_, T::reg(14, C::ink()), 1), line(subtitle_, T::reg(11.5, C::muted()), 2)};
}

// Three pads: one at each edge and one between text and mark. A width of 320 leaves 320 - 36 - 22
// = 262. The mark's room is kept when unselected too, so selecting a row never rewraps its text.
// Below a width of 98 the result stays at 40.
qreal PrinterRow::textWidth(int width) const { return std::max<qreal>(40, width - 3 * pad - checkSize); }

int PrinterRow::heightForWidth(int width) const
{
    const Texts t = texts();
    const qreal w = textWidth(width);
    // Rounded up, because a cut fraction could clip the last line.
    return int(std::ceil(pad * 2 + t.title.heightFor(w) + gap + t.subtitle.heightFor(w)));
}

QSize PrinterRow::sizeHint() const { return {320, heightForWidth(320)}; }

QSize PrinterRow::minimumSizeHint() const { return {160, heightForWidth(320)}; }

void PrinterRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal border = selected_ ? 2 : 1;
    // A pen is centred on its path, so the box moves in by half the border, 0.5 or 1, to keep the
    // whole stroke inside the widget.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, printerRowRadius, printerRowRadius);
    p.fillPath(shape, selected_ ? C::accentSoft() : C::coat());
    p.setPen(QPen(selected_ ? C::accent() : C::line(), border));
    p.drawPath(shape);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const Texts t = texts();
    const qreal w = textWidth(width());
    // At a width of 320 the text runs from 12 to 274 and the mark from 286 to 308. Right-to-left
    // mirrors this: the mark from 12 to 34, the text from 46 to 308.
    const qreal start = rtl ? width() - pad - w : pad;
    const qreal titleHeight = t.title.heightFor(w);
    t.title.paint(p, QRectF(start, pad, w, titleHeight));
    t.subtitle.paint(p, QRectF(start, pad + titleHeight + gap, w, t.subtitle.heightFor(w)));
    if (!selected_)
        return;
    const TextStyle mark = T::symbol(checkSize, C::success());
    p.setFont(mark.font);
    p.setPen(mark.color);
    const qreal markX = rtl ? pad : width() - pad - checkSize;
    p.drawText(QRectF(markX, (height() - checkSize) / 2, checkSize, checkSize), Qt::AlignCenter,
               QString::fromUcs4(&Sym::checkCircle, 1));
}
