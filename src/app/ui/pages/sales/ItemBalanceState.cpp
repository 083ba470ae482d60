/*
 * Loads the category and store filters and then the item balances they select, independently of
 * any widget. _loadFilters() runs first and fills the branch, the default store and the option
 * lists that _load() passes to the catalogue. Both filters are kept as list indexes and turned
 * into ids when a load starts, with 0 standing for all. Loads may overlap, so they share a
 * generation counter that lets the latest one write its result.
 */
#include "ui/pages/sales/ItemBalanceState.h"

#include "core/L.h"
#include "data/Data.h"
#include "data/OfflineDataMissing.h"
#include "net/BookDefaults.h"
#include "net/EssentialsInfo.h"
#include "net/MenuInfo.h"
#include "net/UserInfo.h"
#include "session/AppSession.h"
#include "ui/Attempt.h"
#include "ui/ErrorText.h"
#include "ui/ListLayout.h"
#include "ui/PosItemVm.h"
#include "ui/TextOf.h"

namespace {

// Ids arrive as text here. Blank, non-numeric or overflowing text gives 0, the same value as
// "all": " 12 " becomes 12, "x" becomes 0.
qint64 wholeOf(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

}

QCoro::Task<> ItemBalanceState::_loadFilters()
{
    // The order matters: _readBook() replaces the branch only when the user has none, and
    // _readLists() falls back on the bookWid it sets.
    branch = AppSession::user().branchId();
    // The book only refines the branch and the store; the page works without it.
    co_await Attempt::quietly(_readBook());
    // Offline without the lists cached: the filters offer "all" alone.
    co_await Attempt::quietly(_readLists());
    // storeNames starts empty while storeIds already holds 0, so the names tell whether the stores
    // were reached.
    if (storeNames.isEmpty()) {
        storeIds = {0};
        storeNames = {L::t("mb.allStores")};
        storeIndex = 0;
    }
    filtersReady = true;
}

QCoro::Task<> ItemBalanceState::_readBook()
{
    const MenuInfo menu = AppSession::menu();
    // The number passed on must match the menu list the book comes from: 22 for sale(), 37 for
    // orders().
    qint64 tp = 22;
    QList<BookItem> books = menu.sale();
    if (books.isEmpty()) {
        tp = 37;
        books = menu.orders();
    }
    if (books.isEmpty())
        co_return;
    const std::optional<BookDefaults> book = co_await Data::bookDefaults(tp, books.first().prop());
    if (!book)
        co_return;
    if (branch < 1)
        branch = book->branchId();
    bookWid = book->wid();
}

QCoro::Task<> ItemBalanceState::_readLists()
{
    const QList<CatItem> read = co_await Data::categories();
    // Stored before the next await, so the categories survive a failure to read the stores.
    cats = read;
    catIndex = 0;
    const std::optional<EssentialsInfo> essentials = co_await Data::essentials();
    if (!essentials)
        co_return;
    storeIds = {0};
    storeNames = {L::t("mb.allStores")};
    for (const NamedItem &store : essentials->stocks()) {
        storeIds << wholeOf(store.id());
        storeNames << store.name();
    }
    const qint64 userStore = AppSession::user().stockId();
    const qint64 preselected = userStore > 0 ? userStore : bookWid;
    // The user's own store wins over the book's. With ids {0, 3, 7} and store 7 the index is 2; an
    // unlisted store gives -1, raised to 0.
    storeIndex = std::max<qsizetype>(0, storeIds.indexOf(preselected));
}

QCoro::Task<> ItemBalanceState::_load(QString text, bool serverSearch)
{
    const qint64 mine = ++generation;
    offerServer = false;
    const QString term = text.trimmed();
    // An empty term asks the server even when the caller did not.
    const bool askServer = serverSearch || term.isEmpty();
    std::optional<QString> missing;
    QList<PosItem> found;
    const CatalogDownload::FirstPage firstPage;
    try {
        found = co_await Data::posCatalog(term, selectedCategory(), selectedStore(), branch, askServer, firstPage, true);
    } catch (const OfflineDataMissing &) {
        missing = ErrorText::of(std::current_exception());
    }
    // Checked before any result is written, so a slow older load cannot overwrite a newer one.
    if (mine != generation)
        co_return;
    if (missing) {
        items.clear();
        emptyText = missing;
        co_return;
    }
    if (AppSession::hideNoBalance())
        found.removeIf([](const PosItem &item) { return item.getMatBalance() <= 0; });
    items = found;
    emptyText = L::t("mb.none");
    // Tested after the balance filter, so matches that were all hidden also lead to the offer.
    offerServer = items.isEmpty() && !term.isEmpty() && !serverSearch && !AppSession::offline();
}

qint64 ItemBalanceState::selectedCategory() const
{
    // The index is one ahead of cats because option 0 is "all": index 2 reads cats[1].
    return catIndex >= 1 && catIndex <= cats.size() ? wholeOf(cats[catIndex - 1].id()) : 0;
}

qint64 ItemBalanceState::selectedStore() const
{
    return storeIndex >= 0 && storeIndex < storeIds.size() ? storeIds[storeIndex] : 0;
}

double ItemBalanceState::totalBalance() const
{
    double total = 0;
    for (const PosItem &item : items)
        total += item.getMatBalance();
    return total;
}

QStringList ItemBalanceState::categoryOptions() const
{
    QStringList options{L::t("mb.allCats")};
    for (const CatItem &cat : cats)
        options << cat.name();
    return options;
}

QString ItemBalanceState::nameOf(const PosItem &item)
{
    return PosItemVm(item).name();
}

QString ItemBalanceState::detailOf(const PosItem &item)
{
    return list_layout::dotted({textOf(item.getNum()), textOf(item.getCode())});
}
