/*
 * Breaks a text into lines and draws them, with the icon's room taken out of the first line. The
 * heart is _lines, which wraps, limits and elides for a given width; heightFor and paint both go
 * through it, so the height a control reserves matches what is painted at that width. naturalSize
 * runs a layout of its own with wrapping off. The vertical step is lineHeight() throughout, and
 * paint centres each font line within that step. The struct keeps no layout between calls, so each
 * call lays the text out again.
 */
#include "ui_kit/TextPainter.h"

#include "ui_kit/T.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <cmath>
#include <memory>

namespace {

// QTextLayout starts a new line at U+2028 but not at a newline. One character replaces one, so
// positions in the layout still match text.size() in _lines.
QString withLineSeparators(QString text) { return text.replace(u'\n', QChar::LineSeparator); }

// The alignment is absolute left even for right-to-left text, because paint works out x itself.
// The caller still has to run beginLayout, createLine and endLayout. NoWrap keeps the breaks at
// line separators.
std::unique_ptr<QTextLayout> laidOut(const QString &text, const QFont &font, Qt::LayoutDirection direction, bool wrap)
{
    auto layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setTextDirection(direction);
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout->setTextOption(option);
    return layout;
}

}

// One laid-out line; an elided line has a layout of its own holding the cut text.
struct TextPainter::Line {
    // Lines of one text share the layout, and the index means nothing without it, so each line
    // keeps it alive.
    std::shared_ptr<QTextLayout> layout;
    int index = 0;
    // The room the line was allowed, not the width its text takes.
    qreal width = 0;
};

qreal TextPainter::lineHeight() const
{
    // The height is a multiple of the size: size 14 with height 1.5 gives steps of 21.
    if (style.height)
        return style.size * *style.height;
    return QFontMetricsF(style.font).height();
}

// Icon plus gap: at size 14 that is 16.8 + 4.2 = 21, and 0 without an icon.
qreal TextPainter::_iconBox() const { return icon ? iconSize() + style.size * 0.3 : 0; }

std::vector<TextPainter::Line> TextPainter::_lines(qreal width) const
{
    const bool wrap = maxLines != 1;
    std::shared_ptr<QTextLayout> layout = laidOut(withLineSeparators(text), style.font, direction, wrap);
    std::vector<Line> lines;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        // With a width of 200 and a 21 wide icon box the first line gets 179 and later ones 200.
        // The floor of 1 covers a width smaller than the icon.
        const qreal room = std::max<qreal>(1, lines.empty() ? width - _iconBox() : width);
        // An unwrapped line is laid out at a huge width so that its natural width tells how far it
        // overruns the room.
        line.setLineWidth(wrap ? room : 1e6);
        lines.push_back({layout, line.lineNumber(), room});
        if (maxLines > 0 && int(lines.size()) == maxLines)
            break;
    }
    layout->endLayout();
    if (lines.empty())
        return lines;
    const QTextLine last = layout->lineAt(lines.back().index);
    // Text is cut when characters remain after the last kept line, or when that line, unwrapped,
    // is wider than its room.
    const bool cut = last.textStart() + last.textLength() < text.size() || last.naturalTextWidth() > lines.back().width;
    if (elide && cut) {
        // Everything from the last line's start is elided, not just the line itself: a wrapped
        // line fits by itself and would get no ellipsis. Separators become spaces so that the rest
        // stays one line.
        QString rest = layout->text().mid(last.textStart());
        rest.replace(QChar::LineSeparator, u' ');
        const QString shown = QFontMetricsF(style.font).elidedText(rest, Qt::ElideRight, lines.back().width);
        std::shared_ptr<QTextLayout> single = laidOut(shown, style.font, direction, false);
        single->beginLayout();
        single->createLine().setLineWidth(1e6);
        single->endLayout();
        lines.back() = {single, 0, lines.back().width};
    }
    return lines;
}

QSizeF TextPainter::naturalSize() const
{
    std::unique_ptr<QTextLayout> layout = laidOut(withLineSeparators(text), style.font, direction, false);
    qreal width = 0;
    int count = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(1e6);
        width = std::max(width, line.naturalTextWidth());
        ++count;
    }
    layout->endLayout();
    if (maxLines > 0)
        count = std::min(count, maxLines);
    // Rounded up so that a layout in whole pixels does not cut the text; an empty text still takes
    // one line's height.
    return {std::ceil(width + _iconBox()), std::ceil(std::max(count, 1) * lineHeight())};
}

qreal TextPainter::heightFor(qreal width) const
{
    return std::ceil(std::max<size_t>(_lines(width).size(), 1) * lineHeight());
}

void TextPainter::paint(QPainter &painter, const QRectF &rect) const
{
    const std::vector<Line> lines = _lines(rect.width());
    const qreal lineH = lineHeight();
    // Leading and trailing become left or right here, so the tests below deal with visual sides.
    const Qt::Alignment align = QStyle::visualAlignment(direction, alignment);
    const qreal blockH = std::max<size_t>(lines.size(), 1) * lineH;
    qreal top = rect.top();
    if (align & Qt::AlignBottom)
        top = rect.bottom() - blockH;
    else if (align & Qt::AlignVCenter)
        top = rect.top() + (rect.height() - blockH) / 2;

    painter.save();
    painter.setPen(style.color);
    for (size_t i = 0; i < lines.size(); ++i) {
        QTextLine line = lines[i].layout->lineAt(lines[i].index);
        // A line that overruns its room without an ellipsis counts as the room's width for
        // alignment and is clipped to it.
        const qreal textW = std::min(line.naturalTextWidth(), lines[i].width);
        const qreal iconW = i == 0 ? _iconBox() : 0;
        const qreal contentW = textW + iconW;
        qreal x = rect.left();
        if (align & Qt::AlignRight)
            x = rect.right() - contentW;
        else if (align & Qt::AlignHCenter)
            x = rect.left() + (rect.width() - contentW) / 2;
        const qreal y = top + i * lineH;
        const bool rtl = direction == Qt::RightToLeft;
        const qreal textX = rtl ? x : x + iconW;
        // The text sits at the start of its line box whatever the direction.
        const qreal shift = rtl ? line.naturalTextWidth() - textW : 0;
        line.setPosition(QPointF(0, 0));
        // The clip belongs to this line's text and must be gone before the icon is drawn, as the
        // icon lies outside it.
        painter.save();
        // Only sideways: marks above and below the line box stay visible.
        painter.setClipRect(QRectF(textX, rect.top() - lineH, textW + 1, rect.height() + 2 * lineH));
        // For right-to-left text the shift keeps the reading start visible: 300 of text in a room
        // of 200 moves 100 to the left, so its left end is clipped. A font line of 17 in a step of
        // 21 sits 2 lower.
        line.draw(&painter, QPointF(textX - line.x() - shift, y + (lineH - line.height()) / 2));
        painter.restore();
        if (i == 0 && icon) {
            const qreal side = iconSize();
            const QRectF box(rtl ? x + textW + style.size * 0.3 : x, y + (lineH - side) / 2, side, side);
            const TextStyle glyph = T::symbol(side, style.color);
            painter.setFont(glyph.font);
            // Built from UCS-4 because a symbol's code point may need two UTF-16 units.
            painter.drawText(box, Qt::AlignCenter, QString::fromUcs4(&*icon, 1));
        }
    }
    painter.restore();
}
