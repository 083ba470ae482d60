/*
 * Builds a tappable card that stacks an icon, a title and an optional subtitle, centred between
 * two equal stretches. The height in the arguments sets both the icon size and the size hints.
 */
#include "ui/pages/orvane/OSquare.h"

#include "ui_kit/C.h"
#include "ui_kit/CatIcon.h"
#include "ui_kit/T.h"
#include "ui_kit/TextBlock.h"

#include <QVBoxLayout>

namespace {

constexpr qreal chrome = 14;

CoatCard::Look squareLook(const OSquare::Args &args)
{
    return {.id = args.id,
            .padding = QMargins(8, 7, 8, 7),
            .tappable = true,
            .radius = 18,
            .shadow = true,
            .label = args.title};
}

TextBlock *centredLine(const QString &text, StyleRole style)
{
    TextBlock *block = TextBlock::oneLine(text, std::move(style));
    block->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return block;
}

}

OSquare::OSquare(const Args &args, QWidget *parent)
    : CoatCard(squareLook(args), parent), title_(centredLine(args.title, [] { return T::bold(14.5); })),
      height_(args.height)
{
    // The icon takes 46 percent of the height left after the chrome, at most 44: a height of 104
    // gives 90 * 0.46 = 41.4, and 120 would give 48.76 and is held at 44.
    const qreal iconBox = std::min<qreal>(44, (height_ - chrome) * 0.46);
    content()->setSpacing(4);
    content()->addStretch(1);
    content()->addWidget(new CatIcon(args.icon, args.cat, {.size = iconBox, .radius = 13}), 0, Qt::AlignHCenter);
    content()->addWidget(title_);
    if (args.subtitle && !args.subtitle->isEmpty()) {
        subtitle_ = centredLine(*args.subtitle, [] { return T::reg(11.5, C::muted()); });
        content()->addWidget(subtitle_);
    }
    content()->addStretch(1);
    if (args.onTap)
        connect(this, &CoatCard::tapped, this, args.onTap);
    setEnabled(bool(args.onTap));
}

QString OSquare::title() const { return title_->text(); }

QString OSquare::subtitle() const { return subtitle_ ? subtitle_->text() : QString(); }

QSize OSquare::sizeHint() const { return {int(height_ * 1.4), int(height_)}; }

// A minimum width of 0 lets a layout narrow the square freely, while the height may shrink only by
// the chrome, from 104 to 90.
QSize OSquare::minimumSizeHint() const { return {0, int(height_ - chrome)}; }
