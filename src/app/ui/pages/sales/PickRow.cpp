/*
 * Draws one account as a clickable row, with the name and optional phone at the leading side and
 * the balance at the other. The balance width is measured first and the names get what remains.
 * Positions are worked out left to right and mirrored when painted. Offline rows are taller and
 * carry a note under the balance.
 */
#include "ui/pages/sales/PickRow.h"

#include "core/L.h"
#include "ui_kit/C.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/T.h"
#include "ui_kit/TextPainter.h"

#include <QPainter>
#include <QStyle>

namespace {

constexpr int side = 14;
constexpr int mostOffline = 150;

TextPainter painted(const QString &shown, const TextStyle &style, Qt::Alignment alignment, Qt::LayoutDirection direction,
                 int lines = 1)
{
    return TextPainter{shown, style, {}, lines, true, alignment | Qt::AlignVCenter, direction};
}

}

PickRow::PickRow(const Picked &row, const QString &balanceText, bool offline, QWidget *parent)
    : QAbstractButton(parent), row_(row), balance_(balanceText), offline_(offline)
{
    setObjectName(QStringLiteral("pick.row.") + QString::number(row.accountId));
    // Painting takes the name from row_; the button's text makes it available to accessibility
    // tools.
    setText(row.name);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the row when the pointer enters or leaves, which the underMouse() ground
    // depends on.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QelTheme::follow(this, [this] { update(); });
}

// The width is a hint, as the row expands sideways; the height is fixed by the size policy.
QSize PickRow::sizeHint() const { return {320, offline_ ? 64 : 58}; }

int PickRow::balanceWidth() const
{
    const TextPainter amount = painted(balance_, T::bold(14), Qt::AlignTrailing, Qt::LeftToRight);
    int width = int(std::ceil(amount.naturalSize().width()));
    if (offline_)
        width = std::min(mostOffline, std::max(width, mostOffline));
    return width;
}

void PickRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect box = rect();
    p.fillRect(box, underMouse() ? C::accentSoft() : C::coat());
    p.fillRect(QRect(box.left(), box.bottom(), box.width(), 1), C::lineSoft());
    const Qt::LayoutDirection direction = layoutDirection();
    const int amountWidth = balanceWidth();
    // Three sides are taken off: left margin, gap and right margin. In a 320 wide row with a 60
    // wide amount, the names get 218 and the amount starts at 245.
    const QRect names(box.left() + side, box.top() + 8, box.width() - 3 * side - amountWidth, box.height() - 16);
    const QRect amounts(names.right() + side, names.top(), amountWidth, names.height());
    const auto placed = [&](const QRect &logical) { return QStyle::visualRect(direction, box, logical); };

    const bool hasPhone = row_.phone && !row_.phone->isEmpty();
    // With a phone the name takes three fifths: a 58 high row leaves 42, split into 25 and 17.
    const int nameHeight = hasPhone ? names.height() * 3 / 5 : names.height();
    painted(row_.name, T::bold(14), Qt::AlignLeading, direction).paint(p, placed(names.adjusted(0, 0, 0, nameHeight - names.height())));
    if (hasPhone)
        painted(*row_.phone, T::reg(12, C::muted()), Qt::AlignLeading, direction)
            .paint(p, placed(names.adjusted(0, nameHeight, 0, 0)));

    // A zero balance counts as positive. The colour follows the number, while the text is the one
    // handed in.
    const QColor tone = row_.balance >= 0 ? C::success() : C::danger();
    // Offline, a 64 high row leaves 48: 24 for the amount and 24 for the note.
    const int amountHeight = offline_ ? amounts.height() / 2 : amounts.height();
    // The amount reads left to right in every language and stands at the row's end.
    const Qt::Alignment amountEnd = direction == Qt::RightToLeft ? Qt::AlignLeading : Qt::AlignTrailing;
    painted(balance_, T::bold(14, tone), amountEnd, Qt::LeftToRight)
        .paint(p, placed(amounts.adjusted(0, 0, 0, amountHeight - amounts.height())));
    if (offline_)
        painted(L::t(QStringLiteral("bal.offlineNote")), T::reg(10.5, C::amber()), Qt::AlignTrailing, direction, 2)
            .paint(p, placed(amounts.adjusted(0, amountHeight, 0, 0)));
}
