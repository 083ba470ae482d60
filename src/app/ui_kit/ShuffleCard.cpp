/*
 * Draws an outlined card with a symbol tile above a centred label. It only sets up the look and
 * the content; what a tap does is decided by whoever connects to tapped(), as QelThemeGrid does.
 */
#include "ui_kit/ShuffleCard.h"

#include "ui_kit/C.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"
#include "ui_kit/TextBlock.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

// The shuffle symbol on a rounded tile in the accent's soft tint.
class ShuffleTile : public QWidget {
public:
    explicit ShuffleTile(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(52, 52);
        // The colours are read in paintEvent, so a repaint is all a palette change needs.
        QelTheme::follow(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Keeps an outline off the tile. The pen is set again below because text is drawn with it.
        p.setPen(Qt::NoPen);
        p.setBrush(C::accentSoft());
        p.drawRoundedRect(QRectF(rect()), 16, 16);
        const TextStyle symbol = T::symbol(28, C::accent());
        p.setFont(symbol.font);
        p.setPen(symbol.color);
        p.drawText(rect(), Qt::AlignCenter, QString::fromUcs4(&Sym::shuffle, 1));
    }
};

// A fill has to be given as a getter, so transparency needs a function too. It lets the background
// behind the card show through.
QColor clear() { return Qt::transparent; }

}

ShuffleCard::ShuffleCard(const QString &label, QWidget *parent)
    : CoatCard(Look{.id = QStringLiteral("theme-shuffle"),
                    .padding = QMargins(14, 14, 14, 14),
                    .tappable = true,
                    .border = &C::lineStrong,
                    .fill = &clear,
                    .borderWidth = 1.5,
                    .radius = 18,
                    .shadow = false,
                    .label = label},
               parent)
{
    content()->setSpacing(10);
    // This stretch and its twin at the end share the spare height, which centres the tile and
    // label vertically.
    content()->addStretch(1);
    content()->addWidget(new ShuffleTile(this), 0, Qt::AlignHCenter);
    // The colour is fetched inside the lambda; captured outside, it would stay that of the old
    // palette.
    auto *text = new TextBlock(label, [] { return T::bold(14.5, C::accentDeep()); }, this);
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    content()->addWidget(text);
    content()->addStretch(1);
}
