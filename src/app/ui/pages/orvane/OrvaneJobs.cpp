/*
 * Carries a job from the user's choice to the text its screen closes with, and reads the account
 * balances shown beside the customers. A take or a visit is pushed as a page at once, while a sale
 * first needs a book from saleBook and then goes through pos_launch. Balances come from the
 * account list that fits the job and, offline, are adjusted by the documents still waiting. No
 * state is kept here; the menu and the offline flag are read from the session on each call.
 */
#include "ui/pages/orvane/OrvaneJobs.h"

#include "core/L.h"
#include "data/Data.h"
#include "net/BookItem.h"
#include "net/CustRow.h"
#include "net/EntryAccountRow.h"
#include "net/MenuInfo.h"
#include "session/AppSession.h"
#include "ui/pages/sales/PosLaunch.h"
#include "ui/pages/service/VisitsPage.h"
#include "ui/pages/vouchers/TakePayPage.h"
#include "ui/widgets.h"

#include <array>
#include <cstdlib>

namespace {

constexpr qint64 customerScope = 3;
constexpr qint64 saleTp = 22;
constexpr qint64 returnTp = 23;
constexpr qint64 orderTp = 37;
constexpr qint64 receiptTp = 7;

// The number of entries must match the modulus in custCat.
constexpr std::array<int, 8> customerCategories{8, 6, 1, 3, 4, 2, 0, 7};

// The key has to name the same account list that _serverBalances reads for the job: the pick list
// of type 22 for a sale, "entryacc:3" for a take or a visit.
QString effectsKey(OJob job)
{
    return job == OJob::sale ? Data::custPickList(saleTp) : QStringLiteral("entryacc:") + QString::number(customerScope);
}

QList<BookItem> booksOf(qint64 tp)
{
    const MenuInfo menu = AppSession::menu();
    if (tp == returnTp)
        return menu.saleRet();
    if (tp == orderTp)
        return menu.orders();
    return menu.sale();
}

}

QelJob OrvaneJobs::look(OJob job)
{
    switch (job) {
    case OJob::sale:
        return saleLook;
    case OJob::take:
        return takeLook;
    case OJob::visit:
        break;
    }
    return visitLook;
}

QelJob OrvaneJobs::lookOf(const QString &job)
{
    if (job == u"take")
        return takeLook;
    if (job == u"visit")
        return visitLook;
    if (job == u"ret")
        return returnLook;
    if (job == u"order")
        return orderLook;
    return saleLook;
}

QString OrvaneJobs::title(OJob job)
{
    switch (job) {
    case OJob::sale:
        return L::t(QStringLiteral("vis.tSale"));
    case OJob::take:
        return L::t(QStringLiteral("vis.tTake"));
    case OJob::visit:
        break;
    }
    return L::t(QStringLiteral("vis.tVisit"));
}

// The absolute value is taken first because % keeps the sign in C++ and a negative index would lie
// outside the array. Account -13 gives 13 % 8 = 5, and so category 2.
int OrvaneJobs::custCat(qint64 aid) { return customerCategories[std::llabs(aid) % 8]; }

QString OrvaneJobs::saleTitle(qint64 tp, const BookItem &book)
{
    const char *key = tp == returnTp ? "tile.saleRet" : tp == orderTp ? "tile.order" : "tile.sale";
    return L::t(QString::fromLatin1(key)) + QStringLiteral(" — ") + book.name();
}

QCoro::Task<std::optional<BookItem>> OrvaneJobs::saleBook(QPointer<QWidget> context, qint64 tp)
{
    const QList<BookItem> books = booksOf(tp);
    if (books.isEmpty())
        co_return std::nullopt;
    if (books.size() == 1)
        co_return books.first();
    QStringList names;
    for (const BookItem &book : books)
        names << book.name();
    const std::optional<QString> chosen = co_await widgets::chooseOne(context, L::t(QStringLiteral("tp.book")), names);
    if (!chosen)
        co_return std::nullopt;
    // The chooser answers with a name, so the book is found again by that name; the first match is
    // taken.
    for (const BookItem &book : books)
        if (book.name() == *chosen)
            co_return book;
    co_return std::nullopt;
}

std::optional<QString> OrvaneJobs::textOf(const QVariant &closedWith)
{
    // The type is tested because toString would also convert other values: a page closed with true
    // would otherwise answer "true". An empty string still counts as a text.
    if (closedWith.typeId() != QMetaType::QString)
        return std::nullopt;
    return closedWith.toString();
}

QCoro::Task<std::optional<QString>> OrvaneJobs::open(QPointer<QWidget> context, OJob job, std::optional<Picked> customer)
{
    if (job == OJob::sale) {
        const std::optional<QString> sold = co_await _sale(context, customer);
        co_return sold;
    }
    // The two pages are different types, so one is cast to QWidget to give the conditional a
    // common type.
    QWidget *page = job == OJob::take ? static_cast<QWidget *>(new TakePayPage(receiptTp, customer, true))
                                      : new VisitsPage(true, customer);
    const QVariant closed = co_await widgets::push(context, page);
    co_return textOf(closed);
}

QCoro::Task<std::optional<QString>> OrvaneJobs::_sale(QPointer<QWidget> context, std::optional<Picked> customer)
{
    const std::optional<BookItem> book = co_await saleBook(context, saleTp);
    // No book means there were none or the user left the choice; the context is tested too, as it
    // may have gone while the choice was open.
    if (!book || !context)
        co_return std::nullopt;
    const QString title = saleTitle(saleTp, *book);
    const std::optional<QString> sold = co_await pos_launch::orvaneSale(context, book->prop(), title, customer);
    co_return sold;
}

// Brings the two kinds of list rows to one map from account id to balance. If an id came twice,
// the later row's balance would stand.
QCoro::Task<QMap<qint64, double>> OrvaneJobs::_serverBalances(OJob job)
{
    QMap<qint64, double> balances;
    if (job == OJob::sale) {
        const QList<CustRow> rows = co_await Data::accountList(saleTp, QString());
        for (const CustRow &row : rows)
            balances.insert(row.aid(), row.accBalance());
    } else {
        const QList<EntryAccountRow> rows = co_await Data::entryAccountList(QString(), customerScope);
        for (const EntryAccountRow &row : rows)
            balances.insert(row.aid(), row.balance());
    }
    co_return balances;
}

QCoro::Task<QMap<qint64, double>> OrvaneJobs::balances(OJob job)
{
    QMap<qint64, double> balances = co_await _serverBalances(job);
    if (!AppSession::offline())
        co_return balances;
    // Offline, the effects of waiting documents are added to the balances read above: 100 with an
    // effect of -30 becomes 70. Online the map is returned before this, unadjusted.
    const Data::Effects effects = co_await Data::pendingBalanceEffects(effectsKey(job));
    for (auto effect = effects.cbegin(); effect != effects.cend(); ++effect) {
        const auto held = balances.find(effect.key());
        // An account the list does not hold has no balance to adjust.
        if (held != balances.end())
            *held += effect.value();
    }
    co_return balances;
}
