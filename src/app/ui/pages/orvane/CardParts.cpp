/*
 * Assembles the rows that cards share: an icon beside a title, or beside a customer's name and
 * balance. Each builder returns a layout with no parent, and the caller must add it to a widget's
 * layout, which then takes over the widgets inside.
 */
#include "ui/pages/orvane/CardParts.h"

#include "core/Fmt.h"
#include "core/L.h"
#include "ui/pages/orvane/OrvaneJobs.h"
#include "ui_kit/C.h"
#include "ui_kit/CatIcon.h"
#include "ui_kit/T.h"
#include "ui_kit/TextBlock.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace card_parts {

QHBoxLayout *head(char32_t icon, const QString &title)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new CatIcon(icon, 1, {.size = 32, .radius = 10}), 0, Qt::AlignVCenter);
    // The stretch gives the title all the width the icon leaves.
    row->addWidget(TextBlock::oneLine(title, [] { return T::bold(15); }), 1, Qt::AlignVCenter);
    return row;
}

QString balanceText(double balance) { return L::t(QStringLiteral("cust.colBalance")) + u' ' + Fmt::n(balance); }

QHBoxLayout *customer(const Picked &customer, const CustomerLook &look)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // The category comes from the account id, not from the position in a list. The corner radius
    // grows with the icon: a size of 40 gives 12.
    row->addWidget(new CatIcon(OrvaneJobs::visitLook.glyph, OrvaneJobs::custCat(customer.accountId),
                               {.size = look.iconSize, .radius = look.iconSize * 0.3}),
                   0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    // Copied out of look because the style functions are kept by the text blocks, while the
    // reference may be gone once this returns.
    const qreal nameSize = look.nameSize, balanceSize = look.balanceSize;
    texts->addWidget(TextBlock::oneLine(customer.name, [nameSize] { return T::bold(nameSize); }));
    texts->addWidget(TextBlock::oneLine(balanceText(customer.balance), [balanceSize] { return T::reg(balanceSize, C::muted()); }));
    row->addLayout(texts, 1);
    return row;
}

}
