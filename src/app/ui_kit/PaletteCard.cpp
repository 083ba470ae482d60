/*
 * Builds a palette's card on top of CoatCard: lookOf() settles the frame from the selection, and
 * the constructor fills the column with preview, name row and tag. The preview and the dot show
 * the card's own palette, while the border, texts and badge use the current one. The badge lies
 * outside the layout, so placeBadge() positions it by hand, at construction and after each resize.
 */
#include "ui_kit/PaletteCard.h"

#include "ui_kit/C.h"
#include "ui_kit/QelPalette.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"
#include "ui_kit/TextBlock.h"
#include "ui_kit/ThemePreview.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int badgeSide = 26;
constexpr int badgeInset = 6;

CoatCard::Look lookOf(const QelPalette &palette, const PaletteCard::Args &args)
{
    // Padding and border add up to 9 in both states: 7 + 2 when selected, 8 + 1 otherwise.
    const int pad = args.selected ? 7 : 8;
    return CoatCard::Look{.id = QStringLiteral("theme-") + palette.id,
                          .padding = QMargins(pad, pad, pad, pad),
                          .tappable = !args.selected,
                          .border = args.selected ? ColorRole(&C::accent) : ColorRole(&C::line),
                          .borderWidth = args.selected ? 2.0 : 1.0,
                          .radius = 18,
                          .shadow = true,
                          .label = args.name};
}

// The palette's accent as a dot, ringed in the current line colour.
class AccentDot : public QWidget {
public:
    // The accent is passed in as a fixed value because it belongs to the card's palette;
    // C::accent() would give every dot the current palette's colour. Only the ring changes with
    // the theme.
    AccentDot(QColor accent, QWidget *parent) : QWidget(parent), accent_(accent)
    {
        setFixedSize(12, 12);
        QelTheme::follow(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(C::line(), 1));
        p.setBrush(accent_);
        // A pen is centred on the outline, so half its width of 1 is taken off to keep the ring
        // inside the widget.
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    QColor accent_;
};

// The check mark on an accent circle with a ring in the card colour.
class CheckBadge : public QWidget {
public:
    explicit CheckBadge(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("theme.badge"));
        setFixedSize(badgeSide, badgeSide);
        // Mouse events over the badge go to what lies beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        QelTheme::follow(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(C::coat(), 2));
        p.setBrush(C::accent());
        // Half of the ring's width of 2, so that it is not cut at the edge.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        const TextStyle check = T::symbol(16, C::onAccent());
        p.setFont(check.font);
        p.setPen(check.color);
        p.drawText(rect(), Qt::AlignCenter, QString::fromUcs4(&Sym::check, 1));
    }
};

}

// The base is built before the members, so lookOf() works on the parameters. The palette is kept
// by reference and must outlive the card.
PaletteCard::PaletteCard(const QelPalette &palette, const Args &args, QWidget *parent)
    : CoatCard(lookOf(palette, args), parent), palette_(palette), selected_(args.selected), tag_(args.tag)
{
    content()->setSpacing(6);
    // The only stretch in the column: the preview takes the spare height.
    content()->addWidget(new ThemePreview(palette, this), 1);
    content()->addWidget(nameRow(args.name));
    auto *tag = new TextBlock(args.tag, [] { return T::reg(11.5, C::muted()); }, this);
    tag->setObjectName(QStringLiteral("theme.tag"));
    tag->setMaxLines(1);
    tag->setElide(true);
    // A fixed height keeps a card with an empty tag as tall as the others.
    tag->setFixedHeight(18);
    content()->addWidget(tag);
    if (args.selected) {
        // Only a selected card has a badge; badge_ stays null otherwise. The selection is fixed at
        // construction, so a change needs a new card.
        badge_ = new CheckBadge(this);
        placeBadge();
    }
}

QWidget *PaletteCard::nameRow(const QString &name)
{
    auto *row = new QWidget(this);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(2, 0, 2, 0);
    line->setSpacing(8);
    line->addWidget(new AccentDot(palette_.role(&PaletteRoles::accent), row), 0, Qt::AlignVCenter);
    auto *text = new TextBlock(name, [] { return T::bold(14.5); }, row);
    text->setObjectName(QStringLiteral("theme.name"));
    text->setMaxLines(1);
    text->setElide(true);
    // The name takes the width beside the dot and is elided when it does not fit.
    line->addWidget(text, 1);
    return row;
}

void PaletteCard::resizeEvent(QResizeEvent *event)
{
    CoatCard::resizeEvent(event);
    placeBadge();
}

void PaletteCard::placeBadge()
{
    // Resize events reach unselected cards too, which have nothing to place.
    if (!badge_)
        return;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Top end corner: on a card 200 wide the badge starts at 200 - 6 - 26 = 168, or at 6 in
    // right-to-left.
    badge_->move(rtl ? badgeInset : width() - badgeInset - badgeSide, badgeInset);
    // Keeps the badge above the preview, which it overlaps as a sibling.
    badge_->raise();
}
