/*
 * Shows the connection and session state as one painted row. A change notice from either source
 * leads to refresh, which sets the visibility, the spoken name and the size anew. parts() reads
 * the current state on each call and is the single source for measuring, painting and the spoken
 * text, so these agree. Nothing is cached between calls.
 */
#include "ui/NetBadge.h"

#include "core/L.h"
#include "net/NetState.h"
#include "session/AppSession.h"
#include "sync/SyncService.h"
#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/F.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/T.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal badgeHeight = 24;
constexpr qreal side = 10;
constexpr qreal dotSize = 7;
constexpr qreal gap = 5;

}

// One piece of the badge's row: the dot, or a text in its style.
struct NetBadge::Part {
    // An empty text marks the piece as the dot, which then uses the dot colour and a fixed width
    // instead of the style.
    QString text;
    TextStyle style;
    QColor dot;

    qreal width() const { return text.isEmpty() ? dotSize : QFontMetricsF(style.font).horizontalAdvance(text); }
};

NetBadge::NetBadge(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("net.badge"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(NetState::notifier(), &NetState::changed, this, &NetBadge::refresh);
    connect(&SyncService::changed(), &Pinger::pinged, this, &NetBadge::refresh);
    // Colours are fetched while painting, so a repaint is enough to take up a new theme.
    QelTheme::follow(this, [this] { update(); });
    refresh();
}

void NetBadge::refresh()
{
    // The state has no value before the first exchange, and the badge stays hidden until then.
    setVisible(NetState::online().has_value());
    setAccessibleName(shownText());
    // The size policy is fixed, so the layout must ask for the hint again when the words change
    // length.
    updateGeometry();
    update();
}

QList<NetBadge::Part> NetBadge::parts() const
{
    const bool online = NetState::online().value_or(false);
    const bool offlineSession = AppSession::offline();
    // shownText picks the words by position, 1 for the connection and 3 for the session, so a
    // reordered row needs it changed too.
    return {
        {QString(), {}, online ? C::netOnline() : C::netOffline()},
        {L::t(online ? QStringLiteral("login.online") : QStringLiteral("login.offline")), T::reg(10.5, C::onDeep()), {}},
        {QStringLiteral("·"), T::reg(10.5, C::onDeepMuted()), {}},
        // The session kind reads the same in every language.
        {offlineSession ? QStringLiteral("Offline") : QStringLiteral("Online"),
         T::bold(10.5, offlineSession ? C::offlineSession() : C::onDeep()), {}},
    };
}

QString NetBadge::shownText() const
{
    if (!NetState::online())
        return {};
    const QList<Part> row = parts();
    return row[1].text + " · " + row[3].text;
}

QSize NetBadge::sizeHint() const
{
    qreal width = 2 * side;
    const QList<Part> row = parts();
    for (const Part &part : row)
        width += part.width();
    // Gaps stand between pieces, not after the last: four pieces have three gaps, 15 in all, on
    // top of the 20 for the two sides.
    width += gap * (row.size() - 1);
    return {int(std::ceil(width)), int(badgeHeight)};
}

void NetBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side keeps the 1 wide outline wholly inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath pill = CardShape{box.height() / 2}.path(box);
    p.fillPath(pill, C::onDeepFill());
    p.setPen(QPen(F::glassLine(), 1));
    p.drawPath(pill);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // x is the edge the next piece starts from: its left edge, or its right edge in right-to-left.
    // The dot at 10 is 7 wide, so the next text starts at 22; in a mirrored badge 100 wide the dot
    // spans 83 to 90 and the next text ends at 78.
    qreal x = rtl ? width() - side : side;
    for (const Part &part : parts()) {
        const qreal w = part.width();
        const QRectF cell(rtl ? x - w : x, 0, w, badgeHeight);
        if (part.text.isEmpty()) {
            // The outline's pen, or the last text's, would otherwise draw a rim around the dot.
            p.setPen(Qt::NoPen);
            p.setBrush(part.dot);
            p.drawEllipse(QRectF(cell.x(), (badgeHeight - dotSize) / 2, dotSize, dotSize));
        } else {
            p.setFont(part.style.font);
            p.setPen(part.style.color);
            p.drawText(cell, Qt::AlignCenter, part.text);
        }
        x += rtl ? -(w + gap) : w + gap;
    }
}
