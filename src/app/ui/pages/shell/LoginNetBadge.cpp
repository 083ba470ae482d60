/*
 * Shows the network state as a coloured dot and a word on a pill. setOnline() is the one place
 * that changes the state; the word, the colour and the width all follow from online_, so
 * sizeHint() and paintEvent() measure and draw the same text. The layout direction decides on
 * which side the dot stands.
 */
#include "ui/pages/shell/LoginNetBadge.h"

#include "core/L.h"
#include "ui_kit/C.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/T.h"
#include "ui_kit/TextPainter.h"

#include <QEvent>
#include <QPainter>
#include <cmath>

namespace {

constexpr qreal dot = 8;
constexpr qreal side = 10;
constexpr qreal badgeGap = 6;
constexpr int badgeHeight = 26;

TextPainter wordOf(const QString &text, const QColor &color)
{
    TextPainter word;
    word.text = text;
    word.style = T::bold(11.5, color);
    word.maxLines = 1;
    word.alignment = Qt::AlignLeading | Qt::AlignVCenter;
    return word;
}

}

LoginNetBadge::LoginNetBadge(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("login.net"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    hide();
    QelTheme::follow(this, [this] { update(); });
}

void LoginNetBadge::setOnline(std::optional<bool> online)
{
    // An unknown state only hides the badge; online_ keeps its last value.
    setVisible(online.has_value());
    // The visibility is already set above, so an early return is enough here. A first call with
    // false also ends here, because online_ starts as false and the badge already stands for
    // offline.
    if (!online || *online == online_)
        return;
    online_ = *online;
    // The two words differ in width, so the layout has to ask for the size again besides the
    // repaint.
    updateGeometry();
    update();
}

QString LoginNetBadge::shownText() const
{
    return L::t(online_ ? QStringLiteral("login.online") : QStringLiteral("login.offline"));
}

QColor LoginNetBadge::tint() const { return online_ ? C::netOnline() : C::netOffline(); }

QSize LoginNetBadge::sizeHint() const
{
    const qreal word = wordOf(shownText(), tint()).naturalSize().width();
    // Rounding up keeps the word from being cut: a word 40.2 wide gives 20 + 8 + 6 + 40.2 = 74.2,
    // so the badge is 75 wide.
    return {int(std::ceil(2 * side + dot + badgeGap + word)), badgeHeight};
}

void LoginNetBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(C::white());
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal dotX = rtl ? box.right() - side - dot : box.left() + side;
    p.setBrush(tint());
    p.drawEllipse(QRectF(dotX, (box.height() - dot) / 2, dot, dot));
    TextPainter word = wordOf(shownText(), tint());
    word.direction = layoutDirection();
    // The word gets what is left beside the dot: 10 + 8 + 6 = 24 is taken off at the dot's side
    // and 10 at the other.
    const QRectF wordBox = rtl ? box.adjusted(side, 0, -(side + dot + badgeGap), 0) : box.adjusted(side + dot + badgeGap, 0, -side, 0);
    word.paint(p, wordBox);
}

void LoginNetBadge::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}
