/*
 * Paints a dashboard card by hand: a rounded diagonal gradient, then three single lines stacked
 * from the top. The shadow comes from the CardLook effect set in the constructor, which takes the
 * same radius as the fill. The size hint repeats the paddings, gaps and font sizes the painter
 * uses, so a change to one side needs the same change on the other.
 */
#include "ui/pages/shell/DashCard.h"

#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/T.h"
#include "ui_kit/TextPainter.h"

#include <QPainter>

namespace {

constexpr qreal padX = 13, padY = 12, gap = 3;

TextPainter oneLine(const QString &text, const TextStyle &style, Qt::LayoutDirection direction)
{
    TextPainter p;
    p.text = text;
    p.style = style;
    p.maxLines = 1;
    p.elide = true;
    p.direction = direction;
    return p;
}

// The title keeps all its words: a title wider than the card is drawn smaller instead of cut.
TextPainter fittedTitle(const QString &text, qreal width, Qt::LayoutDirection direction)
{
    constexpr qreal size = 13;
    TextPainter p = oneLine(text, T::bold(size, C::white()), direction);
    const qreal natural = p.naturalSize().width();
    // A title 200 wide in a space of 160 is drawn at 13 * 160 / 200 = 10.4. The second test keeps
    // a title of zero width out of the division when the card is narrower than its own padding.
    if (natural > width && natural > 0)
        p.style = T::bold(size * width / natural, C::white());
    p.elide = false;
    return p;
}

TextStyle subtitleStyle()
{
    QColor faded = C::white();
    faded.setAlphaF(0.85f);
    return T::reg(11, faded);
}

}

DashCard::DashCard(const DashCardData &card, QWidget *parent) : QWidget(parent), card_(card)
{
    QColor shadow = card.color;
    shadow.setAlphaF(0.3f);
    auto *look = new CardLook(this);
    look->setShape({radius, true, true});
    look->setShadows({{shadow, QPointF(0, 5), 12, 0}});
    setGraphicsEffect(look);
    setAccessibleName(card.title);
    // The width hint is ignored, so the grid alone decides how wide a card is, while the height
    // stays at the hint.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QColor DashCard::darker(const QColor &color) { return C::shade(color, 0.68); }

QSize DashCard::sizeHint() const
{
    // For font sizes 13, 11 and 17 the height is 24 + 6 + 41 * 1.35 = 85.35, cut to 85.
    const qreal lines = T::bold(13).size * 1.35 + T::reg(11).size * 1.35 + T::bold(17).size * 1.35;
    return {160, int(2 * padY + 2 * gap + lines)};
}

void DashCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    QLinearGradient ground(box.topLeft(), box.bottomRight());
    ground.setColorAt(0, card_.color);
    ground.setColorAt(1, darker(card_.color));
    p.fillPath(CardShape{radius}.path(box), ground);

    const QRectF inner = box.adjusted(padX, padY, -padX, -padY);
    const Qt::LayoutDirection direction = layoutDirection();
    const TextPainter title = fittedTitle(card_.title, inner.width(), direction);
    const TextPainter subtitle = oneLine(card_.subtitle, subtitleStyle(), direction);
    // The amount reads left to right in every language, at the card's start edge.
    TextPainter value = oneLine(card_.value, T::bold(17, C::white()), Qt::LeftToRight);
    value.alignment = (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
    qreal y = inner.top();
    for (const TextPainter *text : {&title, &subtitle, static_cast<const TextPainter *>(&value)}) {
        const qreal h = text->lineHeight();
        text->paint(p, QRectF(inner.left(), y, inner.width(), h));
        y += h + gap;
    }
}
