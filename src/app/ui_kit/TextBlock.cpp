/*
 * A text widget that keeps only its settings and builds a fresh TextPainter whenever it is
 * measured or painted. Size hints and painting thus work from the same settings and cannot drift
 * apart. Setters that can affect the size go through changed(), which asks for both a new layout
 * and a repaint.
 */
#include "ui_kit/TextBlock.h"

#include "ui_kit/QelTheme.h"
#include "ui_kit/T.h"

#include <QEvent>
#include <QPainter>

TextBlock::TextBlock(const QString &text, StyleRole style, QWidget *parent)
    : QWidget(parent), text_(text), style_(std::move(style))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QelTheme::follow(this, [this] { update(); });
}

TextBlock *TextBlock::oneLine(const QString &text, StyleRole style)
{
    auto *block = new TextBlock(text, std::move(style));
    block->setMaxLines(1);
    block->setElide(true);
    // The layout may give the block any width, whatever its text would like, and the text is
    // elided to fit. The block has no parent until it is added to one.
    block->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return block;
}

void TextBlock::changed()
{
    updateGeometry();
    update();
}

void TextBlock::setText(const QString &text)
{
    if (text == text_)
        return;
    text_ = text;
    changed();
}

void TextBlock::setStyle(StyleRole style)
{
    // There is no check for an equal value as in the other setters, because std::function objects
    // cannot be compared.
    style_ = std::move(style);
    changed();
}

void TextBlock::setMaxLines(int lines)
{
    if (lines == maxLines_)
        return;
    maxLines_ = lines;
    changed();
}

void TextBlock::setElide(bool elide)
{
    if (elide == elide_)
        return;
    elide_ = elide;
    changed();
}

void TextBlock::setAlignment(Qt::Alignment alignment)
{
    if (alignment == alignment_)
        return;
    alignment_ = alignment;
    // Alignment moves the text without changing its size, so a repaint is enough.
    update();
}

void TextBlock::setTextDirection(std::optional<Qt::LayoutDirection> direction)
{
    if (direction == direction_)
        return;
    direction_ = direction;
    changed();
}

void TextBlock::setIcon(std::optional<char32_t> icon)
{
    if (icon == icon_)
        return;
    icon_ = icon;
    changed();
}

TextPainter TextBlock::painter() const
{
    TextPainter p;
    p.text = text_;
    // The style is asked for on each call, which is how new palette colours arrive. An empty
    // getter falls back to regular 14.
    p.style = style_ ? style_() : T::reg(14);
    p.icon = icon_;
    p.maxLines = maxLines_;
    p.elide = elide_;
    p.alignment = alignment_;
    // A direction set explicitly wins over the widget's own layout direction.
    p.direction = direction_.value_or(layoutDirection());
    return p;
}

QSize TextBlock::sizeHint() const
{
    const QMargins m = contentsMargins();
    return painter().naturalSize().toSize().grownBy(m);
}

QSize TextBlock::minimumSizeHint() const
{
    const TextPainter p = painter();
    // A single line that may not be elided cannot get narrower without being cut off, so its
    // minimum is its full size. Other blocks can shrink to zero text width and one line of height.
    if (!elide_ && maxLines_ == 1)
        return sizeHint();
    const QMargins m = contentsMargins();
    return QSize(0, int(p.lineHeight())).grownBy(m);
}

// One line is equally high at any width; only text that may wrap needs the layout to ask.
bool TextBlock::hasHeightForWidth() const { return maxLines_ != 1; }

int TextBlock::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    // The text wraps inside the margins, so they come off the width first and are added back to
    // the height.
    return int(painter().heightFor(width - m.left() - m.right())) + m.top() + m.bottom();
}

void TextBlock::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    painter().paint(p, contentsRect());
}

void TextBlock::changeEvent(QEvent *event)
{
    // Without an explicit direction the text follows the layout direction, so it has to be
    // measured and drawn again.
    if (event->type() == QEvent::LayoutDirectionChange)
        changed();
    QWidget::changeEvent(event);
}
