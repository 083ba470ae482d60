/*
 * Lists the latest customers on a card, each with the balance and a pill telling when the last job
 * was done, and opens the customer's sheet on a tap. The card loads once when built and again
 * whenever the store reports a change; _load replaces recent_ and refresh rebuilds the rows from
 * it. The text a sheet closes with goes to the onToast callback.
 */
#include "ui/pages/orvane/RecentCard.h"

#include "core/Crash.h"
#include "core/Fmt.h"
#include "core/L.h"
#include "data/OrvaneStore.h"
#include "ui/EmptyLayout.h"
#include "ui/pages/orvane/CardParts.h"
#include "ui/pages/orvane/CustomerSheet.h"
#include "ui/pages/orvane/OrvaneJobs.h"
#include "ui_kit/C.h"
#include "ui_kit/Cat.h"
#include "ui_kit/PicColors.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"
#include "ui_kit/TextBlock.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr qint64 daySeconds = 86400;

// The thin line between two rows.
class Hairline : public QWidget {
public:
    Hairline() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), C::lineSoft()); }
};

}

RecentCard::RecentCard(std::function<void(QString)> onToast, QWidget *parent)
    : CoatCard({.id = QStringLiteral("oh.recent"), .padding = QMargins(14, 12, 14, 8), .radius = 18, .shadow = true},
               parent),
      onToast_(std::move(onToast))
{
    content()->setSpacing(6);
    content()->addLayout(card_parts::head(Sym::history, L::t("oh.recent")));
    rows_ = new QWidget;
    auto *column = new QVBoxLayout(rows_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    content()->addWidget(rows_);
    connect(OrvaneStore::changed(), &IntNotifier::changed, this,
            [this] { Crash::run(_load(), QStringLiteral("RecentCard.load")); });
    // The list is still empty here, so this hides the card until the first load brings customers.
    refresh();
    Crash::run(_load(), QStringLiteral("RecentCard.load"));
}

// Chooses by calendar day, not by hours passed. If now is Wednesday 09:00, Wednesday 08:15 shows
// as 08:15, Tuesday from 00:00 on as yesterday, and Monday 23:59 as a day. A time later than now
// also shows as a clock time.
QString RecentCard::when(const QDateTime &at, const QDateTime &now)
{
    const QDateTime midnight(now.date(), QTime(0, 0));
    if (at >= midnight)
        return L::ltr(at.toString(QStringLiteral("HH:mm")));
    if (at < midnight.addSecs(-daySeconds))
        return L::ltr(Fmt::day(at));
    return L::t("oh.yesterday");
}

void RecentCard::refresh()
{
    setVisible(!recent_.isEmpty());
    auto *column = static_cast<QVBoxLayout *>(rows_->layout());
    // The old rows and lines go first, as the loop adds the whole list again.
    emptyLayout(column);
    const QList<RecentCustomer> shown = recent_.mid(0, shownRows);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // The line goes before each row but the first, so three rows have two lines and none at
        // the edges.
        if (i > 0)
            column->addWidget(new Hairline);
        column->addWidget(row(shown[i]));
    }
}

QWidget *RecentCard::row(const RecentCustomer &customer)
{
    // The copy is what the tap hands on, whatever a later load does to recent_.
    const Picked picked = customer.picked;
    auto *card = new CoatCard({.id = QStringLiteral("oh.rc.") + QString::number(picked.accountId),
                               .padding = QMargins(2, 8, 2, 8),
                               .tappable = true,
                               .border = &C::coat,
                               .fill = &C::coat,
                               .borderWidth = 0,
                               .radius = 10,
                               .label = picked.name});
    QHBoxLayout *row = card_parts::customer(picked, {});
    row->addWidget(pill(customer), 0, Qt::AlignVCenter);
    card->content()->addLayout(row);
    connect(card, &CoatCard::tapped, this, [this, picked] { Crash::act(_open(picked), QStringLiteral("RecentCard.open")); });
    return card;
}

QWidget *RecentCard::pill(const RecentCustomer &customer)
{
    const QelJob look = OrvaneJobs::lookOf(customer.job);
    const int cat = look.category;
    auto *pill = new CoatCard({.padding = QMargins(9, 4, 9, 4),
                               .border = [cat] { return Cat::soft(cat); },
                               .fill = [cat] { return Cat::soft(cat); },
                               .borderWidth = 0,
                               .radius = 12});
    auto *text = new TextBlock(when(customer.at, OrvaneStore::now()), [cat] { return T::semi(PicColors::of(cat), 12); });
    text->setObjectName(QStringLiteral("oh.rc.when"));
    text->setIcon(look.glyph);
    text->setMaxLines(1);
    pill->content()->addWidget(text);
    // The pill is a card of its own lying on the row, so mouse events are let through it for the
    // tap to reach the row.
    pill->setAttribute(Qt::WA_TransparentForMouseEvents);
    return pill;
}

QCoro::Task<> RecentCard::_load()
{
    QPointer<RecentCard> alive(this);
    // Each load takes a new number, so of two overlapping loads only the later may set the rows.
    // If load 1 ends after load 2 has begun, 1 no longer equals loadGen_ and its list is dropped.
    const int generation = ++loadGen_;
    const QList<RecentCustomer> recent = co_await OrvaneStore::recent();
    // The card is tested before loadGen_, a member that can be read only while the card lives.
    if (!alive || generation != loadGen_)
        co_return;
    recent_ = recent;
    refresh();
}

QCoro::Task<> RecentCard::_open(Picked customer)
{
    QPointer<RecentCard> alive(this);
    const std::optional<QString> done = co_await orvane_pages::showCustomerSheet(this, customer);
    // The callback may be empty, and calling an empty std::function throws, so it is tested along
    // with the text and the card.
    if (done && alive && onToast_)
        onToast_(*done);
}
