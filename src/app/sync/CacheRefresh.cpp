/*
 * Fills the device's local data by awaiting a planned list of server reads one after another, with
 * weighted progress kept in SyncService's static counters. run() plans the weights, compares the
 * catalogue stamp, then goes through the common reads, the sales books, the transfer books and the
 * service visits. A shared Run object carries answers from one read to the next and remembers
 * which keys were already requested. Planned work that proves needless is subtracted from the
 * totals. complete() is reached only while still online and with allRead still true.
 */
#include "sync/CacheRefresh.h"

#include "core/Clock.h"
#include "core/L.h"
#include "data/Data.h"
#include "data/DataRepair.h"
#include "data/LocalStore.h"
#include "data/Settings.h"
#include "net/AccInfo.h"
#include "net/Api.h"
#include "net/BookItem.h"
#include "net/CatItem.h"
#include "net/CustRow.h"
#include "net/EntryAccountRow.h"
#include "net/EssentialsInfo.h"
#include "net/MenuInfo.h"
#include "net/PartyRow.h"
#include "net/PrintReportsInfo.h"
#include "net/ResetAccounts.h"
#include "net/SrvProfileResp.h"
#include "net/SrvVisitDataResp.h"
#include "net/SrvVisitRow.h"
#include "net/TransferBookInfo.h"
#include "net/TransferDoc.h"
#include "net/TransferRow.h"
#include "net/TransferUsersInfo.h"
#include "net/UserInfo.h"
#include "net/ReadShortfall.h"
#include "session/AppSession.h"
#include "sync/SyncService.h"

namespace {

// Turns a typed read into one without a result, so that reads of different types fit the one Read
// signature. An exception still passes through to the awaiting readOk().
template <typename T>
QCoro::Task<> discard(QCoro::Task<T> read)
{
    co_await std::move(read);
}

// A step's text with its values, built outside the coroutines: GCC 12 cannot keep a
// braced list inside one.
QString text(const char16_t *key, const QVariant &first, const QVariant &second = QVariant())
{
    // An invalid second value is left out, but 0 is a valid variant and stays, so a counter can
    // start at 0 of 12 with both values in place.
    QVariantList values{first};
    if (second.isValid())
        values.append(second);
    return L::f(QString::fromUtf16(key), values);
}

// The .NET round-trip form: seven fraction digits and "Z".
QString roundTrip(const QDateTime &utc)
{
    // The format yields three fraction digits, so four zeros pad them: 05.678 becomes 05.6780000Z.
    // The Z is appended without conversion, so the argument must already be in UTC.
    return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("0000Z");
}

}

// The state of one refresh, held by shared_ptr in the coroutines and the reads that fill it. A
// Read returns nothing, so answers needed later are stored in the optionals and lists here.
struct CacheRefresh::Run {
    bool force = false;
    std::optional<QString> stamp;
    bool catalogueChanged = true;
    // Every read answered: only then is the refresh complete and the owed refresh settled.
    bool allRead = true;
    // Covers the catalogue downloads alone: it decides whether the stamp may be kept, even when
    // some other read has made allRead false.
    bool catalogueRead = true;
    // Keys already requested in this run, some joined from two ids, such as 5:2 for store 5 and
    // branch 2. A key goes in before its read starts, so a failed read is not repeated for a later
    // book.
    QSet<QString> ratesSeen, storesSeen, cataloguesSeen, pricesSeen;
    std::optional<BookDefaults> defaults;
    std::optional<TransferBookInfo> transferBook;
    std::optional<SrvProfileResp> profile;
    QList<TransferRow> incoming;
    QList<SrvVisitRow> visits;
};

// Weight and steps are separate measures: a catalogue download weighs 10 but is one step. The
// totals may grow during the run, because the number of downloads is known only after the stamp
// comparison.
void CacheRefresh::plan(int weight, int steps)
{
    SyncService::warmTotal_ += weight;
    SyncService::stepsTotal_ += steps;
    SyncService::_notify();
}

// Stands in for step() when a planned read is skipped. It must give back exactly what was planned
// for that read, or the done counters drift away from the totals.
void CacheRefresh::drop(int weight, int steps) { plan(-weight, -steps); }

void CacheRefresh::begin(const QString &text)
{
    SyncService::warmStep_ = text;
    SyncService::_notify();
}

void CacheRefresh::advance(int weight)
{
    SyncService::warmDone_ += weight;
    SyncService::stepsDone_ += 1;
    SyncService::_notify();
}

// Asked again between reads, because a sign-out or a switch to offline can happen during an await.
bool CacheRefresh::online() { return AppSession::hasSession() && !AppSession::offline(); }

// Done only when the server answered whole: no fault met on the way, or a definite answer
// (a module the company lacks) that leaves nothing to keep.
QCoro::Task<bool> CacheRefresh::readOk(Read read)
{
    // A read can return normally and still have met a fault, so the count is compared too: 4
    // before and 5 after gives false even without an exception.
    const quint64 shortBefore = ReadShortfall::count();
    bool ok = true;
    try {
        co_await read();
    } catch (...) {
        ok = ReadShortfall::isDefinite(std::current_exception());
    }
    co_return ok && ReadShortfall::count() == shortBefore;
}

// Progress advances after a failure as well, so a failed read does not hold up the rest. It does
// clear allRead, which nothing sets back to true during the run.
QCoro::Task<> CacheRefresh::step(std::shared_ptr<Run> run, QString text, int weight, Read read)
{
    begin(text);
    const bool ok = co_await readOk(std::move(read));
    run->allRead = run->allRead && ok;
    advance(weight);
}

// Builds 11 fixed reads plus two for each voucher book: 3 take books and 1 pay book give 11 + 8 =
// 19. Nothing is requested until run() calls the entries. The sum in run() counts on this size, so
// a read added here needs its unit there.
QList<std::pair<QString, CacheRefresh::Read>> CacheRefresh::commonReads(const QList<Book> &takes, const QList<Book> &pays)
{
    QList<std::pair<QString, Read>> reads;
    reads.append({L::t(QStringLiteral("sync.stEssentials")), [] { return discard(Data::essentials()); }});
    reads.append({L::t(QStringLiteral("sync.stCustomers")), [] { return discard(Data::customers()); }});
    for (qint64 list : {0, 1, 3, 4})
        reads.append({L::t(QStringLiteral("sync.stAccounts")),
                      [list] { return discard(Data::entryAccountList(QString(), list)); }});
    for (qint64 tp : {22, 37})
        reads.append({L::t(QStringLiteral("sync.stAccounts")), [tp] { return discard(Data::accountList(tp, QString())); }});
    reads.append({L::t(QStringLiteral("sync.stCats")), [] { return discard(Data::categories()); }});
    for (const QList<Book> &vouchers : {takes, pays}) {
        for (const Book &b : vouchers) {
            reads.append({L::f(QStringLiteral("sync.stBook"), {b.name}),
                          [b] { return discard(Data::bookDefaults(b.tp, b.prop)); }});
            reads.append({L::f(QStringLiteral("sync.stPrint"), {b.name}),
                          [b] { return discard(Data::printReports(b.tp, b.prop)); }});
        }
    }
    reads.append({L::t(QStringLiteral("sync.stItemCats")), [] { return discard(Data::itemCatsMap()); }});
    reads.append({L::t(QStringLiteral("sync.stUnitCodes")), [] { return discard(Data::unitCodesMap(true)); }});
    return reads;
}

QCoro::Task<> CacheRefresh::run(bool force)
{
    auto run = std::make_shared<Run>();
    run->force = force;
    // Copied once, so that the stamp is looked up and saved under the same key even if the session
    // changes during the awaits.
    const QString scope = AppSession::scope();
    const MenuInfo menu = AppSession::menu();
    QList<Book> takes, pays, sales, transferBooks;
    for (const BookItem &b : menu.take())
        takes << Book{7, b.prop(), b.name()};
    for (const BookItem &b : menu.pay())
        pays << Book{8, b.prop(), b.name()};
    for (const BookItem &b : menu.sale())
        sales << Book{22, b.prop(), b.name()};
    for (const BookItem &b : menu.saleRet())
        sales << Book{23, b.prop(), b.name()};
    for (const BookItem &b : menu.orders())
        sales << Book{37, b.prop(), b.name()};
    // Without the transfer right the list stays empty, which skips both the plan for transfers and
    // the call to transfers().
    if (AppSession::canTransfer())
        for (const BookItem &b : menu.transfer())
            transferBooks << Book{31, b.prop(), b.name()};

    // The 12 are the stamp and the 11 fixed common reads. A voucher book has 2 reads, a sales book
    // 5: defaults, accounts, print, tax and rates. With 2 take, 1 pay and 3 sales books this is 12
    // + 4 + 2 + 15 = 33.
    const int first = 12 + 2 * int(takes.size()) + 2 * int(pays.size()) + 5 * int(sales.size());
    plan(first, first);
    // A transfer book has 6 reads: settings, print, three stores and prices. The extra 5 are the
    // users, the two inboxes and a weight of 2 for the documents, which count as one step. Two
    // books give a weight of 17 in 16 steps.
    if (!transferBooks.isEmpty())
        plan(6 * int(transferBooks.size()) + 5, 6 * int(transferBooks.size()) + 4);
    // The service part: profile 1, visit list 1, and 2 for the visit documents as a single step.
    plan(4, 3);

    // Straight from the server; a failed read leaves no stamp, so the catalogue counts as changed.
    begin(L::t(QStringLiteral("sync.stStamp")));
    // The outer lambda is no coroutine; it hands run to a captureless one as a parameter, which is
    // copied into the coroutine frame. Captures of a coroutine lambda live in the lambda object
    // instead, and would dangle if that object went away while the read is suspended.
    const Read stampRead = [run]() -> QCoro::Task<> {
        return [](std::shared_ptr<Run> r) -> QCoro::Task<> { r->stamp = co_await Api::catalogStamp(); }(run);
    };
    co_await readOk(stampRead);
    std::optional<QString> stored;
    if (!run->force && run->stamp && !run->stamp->isEmpty())
        stored = co_await LocalStore::getString(scope + QStringLiteral(":catstamp"));
    // Unchanged needs a non-empty stamp equal to the stored one. With nothing stored the optional
    // is empty and differs from every stamp, so a first refresh downloads the catalogue.
    run->catalogueChanged = run->force || !run->stamp || run->stamp->isEmpty() || stored != run->stamp;
    advance(1);

    const qint64 userBranch = AppSession::user().branchId();
    // A user tied to a branch takes two catalogues for each sales book, the book's branch and
    // their own. With 3 books and a changed stamp c is 6, which plans a weight of 63 in 9 steps.
    // The extra unit for each book is its stock balance read.
    const int c = run->catalogueChanged ? (userBranch >= 1 ? 2 : 1) * int(sales.size()) : 0;
    plan(10 * c + int(sales.size()), c + int(sales.size()));

    const QList<std::pair<QString, Read>> common = commonReads(takes, pays);
    for (const auto &[label, read] : common)
        co_await step(run, label, 1, read);

    for (const Book &b : sales) {
        co_await salesBook(run, b);
        if (!online())
            co_return;
    }
    // Saved only after the last sales book and only if the catalogue downloads succeeded.
    // Otherwise the next refresh could find an equal stamp and skip a catalogue that never
    // arrived.
    if (run->catalogueChanged && run->catalogueRead && online() && run->stamp && !run->stamp->isEmpty()) {
        // A stamp not kept only means that the next refresh downloads the catalogue again.
        const Read keepStamp = [scope, run]() -> QCoro::Task<> {
            return LocalStore::set(scope + QStringLiteral(":catstamp"), JsonValue(*run->stamp));
        };
        co_await readOk(keepStamp);
    }
    if (!transferBooks.isEmpty())
        co_await transfers(run, transferBooks);
    co_await service(run);
    if (!online() || !run->allRead)
        co_return;
    co_await complete();
}

// Works in order of dependency: the book's defaults supply the tax id, rate base, branch and store
// that select the later reads. Each planned unit is used up by a step or given back by a drop.
QCoro::Task<> CacheRefresh::salesBook(std::shared_ptr<Run> run, Book book)
{
    // Without the reset, a failed read would leave the previous book's defaults in place.
    run->defaults.reset();
    const QString label2 = text(u"sync.stBook", book.name);
    const Read read2 = [run, book]() -> QCoro::Task<> {
        return [](std::shared_ptr<Run> r, Book b) -> QCoro::Task<> {
            r->defaults = co_await Data::bookDefaults(b.tp, b.prop);
        }(run, book);
    };
    co_await step(run, label2, 1, read2);
    const QString label3 = text(u"sync.stBookAccs", book.name);
    const Read read3 = [book] { return discard(Data::resetAccounts(book.tp, book.prop)); };
    co_await step(run, label3, 1, read3);
    const QString label4 = text(u"sync.stPrint", book.name);
    const Read read4 = [book] { return discard(Data::printReports(book.tp, book.prop)); };
    co_await step(run, label4, 1, read4);

    const std::optional<BookDefaults> defaults = run->defaults;
    const qint64 taxId = defaults ? defaults->taxId() : 0;
    if (taxId < 1) {
        drop(1, 1);
    } else {
        const QString label5 = text(u"sync.stTax", book.name);
        const Read read5 = [taxId] { return discard(Data::taxData(taxId)); };
        co_await step(run, label5, 1, read5);
    }

    const qint64 rateBase = defaults ? defaults->rateBase() : 0;
    const qint64 bookBranch = defaults ? defaults->branchId() : 0;
    const QString rateKey = QString::number(rateBase) + u':' + QString::number(bookBranch);
    // Books with the same base and branch share one read: a second book with key 2:1 only gives
    // its unit back. Missing defaults count as base 0, which requests nothing.
    if (rateBase != 0 && rateBase != 4 && !run->ratesSeen.contains(rateKey)) {
        run->ratesSeen.insert(rateKey);
        const QString label6 = text(u"sync.stRates", book.name);
        const Read read6 = [rateBase, bookBranch] { return discard(Data::ratePricesMap(rateBase, bookBranch, true)); };
        co_await step(run, label6, 1, read6);
    } else {
        drop(1, 1);
    }

    const qint64 userBranch = AppSession::user().branchId();
    // The user's own store and branch win over the book's. Without a positive store the balance
    // read is dropped.
    const qint64 store = AppSession::userStockId() >= 1 ? AppSession::userStockId() : (defaults ? defaults->wid() : 0);
    const qint64 branch = userBranch >= 1 ? userBranch : bookBranch;
    if (store > 0 && !run->storesSeen.contains(QString::number(store))) {
        run->storesSeen.insert(QString::number(store));
        const QString label7 = L::t(QStringLiteral("sync.stStockBal"));
        const Read read7 = [store, branch] { return discard(Data::stockBalances(store, branch)); };
        co_await step(run, label7, 1, read7);
    } else {
        drop(1, 1);
    }

    // The plan counted both calls for a user with a branch. If that branch is also the book's, the
    // second call finds its key taken and gives the 10 back itself.
    if (run->catalogueChanged) {
        co_await catalogue(run, store, bookBranch);
        if (userBranch >= 1)
            co_await catalogue(run, store, userBranch);
    }
}

// The download of one store's catalogue; its first nine pages move the progress by one each.
CacheRefresh::Read CacheRefresh::catalogueRead(qint64 store, qint64 branch, std::optional<QString> stamp,
                                               std::shared_ptr<int> pages)
{
    // The counter is shared with catalogue(), which must know afterwards how much weight the pages
    // have used. Stopping at nine leaves at least one of the ten for the end, however many pages
    // follow.
    const CatalogDownload::OnPage onPage = [pages](qint64 loaded) {
        SyncService::warmStep_ = text(u"sync.stCatalogN", loaded);
        if (*pages < 9) {
            ++*pages;
            ++SyncService::warmDone_;
        }
        SyncService::_notify();
    };
    return [store, branch, stamp, onPage] { return discard(Data::fetchFullCatalog(store, branch, stamp, {}, onPage)); };
}

QCoro::Task<> CacheRefresh::catalogue(std::shared_ptr<Run> run, qint64 store, qint64 branch)
{
    const QString key = QString::number(store) + u':' + QString::number(branch);
    if (run->cataloguesSeen.contains(key)) {
        drop(10, 1);
        co_return;
    }
    run->cataloguesSeen.insert(key);
    begin(L::t(QStringLiteral("sync.stCatalog")));
    auto pages = std::make_shared<int>(0);
    const bool ok = co_await readOk(catalogueRead(store, branch, run->stamp, pages));
    run->allRead = run->allRead && ok;
    run->catalogueRead = run->catalogueRead && ok;
    // Tops the download up to its full weight of 10: after 3 pages 7 are added, after 25 pages 1,
    // and after a failure before the first page all 10.
    SyncService::warmDone_ += 10 - *pages;
    SyncService::stepsDone_ += 1;
    SyncService::_notify();
}

QCoro::Task<> CacheRefresh::transfers(std::shared_ptr<Run> run, QList<Book> books)
{
    const qint64 userBranch = AppSession::user().branchId();
    for (const Book &book : books) {
        run->transferBook.reset();
        const QString label8 = text(u"sync.stTrnBook", book.name);
        const Read read8 = [run, book]() -> QCoro::Task<> {
            return [](std::shared_ptr<Run> r, qint64 prop) -> QCoro::Task<> {
                r->transferBook = co_await Data::transferBook(prop);
            }(run, book.prop);
        };
        co_await step(run, label8, 1, read8);
        // Without the settings no store, branch or price list is known, so the book's other five
        // reads are given back and the next book follows.
        if (!run->transferBook) {
            drop(5, 5);
            continue;
        }
        const TransferBookInfo settings = *run->transferBook;
        const QString label9 = text(u"sync.stPrint", book.name);
        const Read read9 = [book] { return discard(Data::printReports(31, book.prop)); };
        co_await step(run, label9, 1, read9);
        // One step for each of the three, even when ids are equal, to match the three units in the
        // plan.
        const QList<qint64> stores = {settings.widF(), settings.widT(), settings.wid()};
        for (qint64 wid : stores) {
            const QString label10 = text(u"sync.stTrnStock", book.name);
            const Read read10 = [wid] { return discard(Data::stockAccount(wid)); };
            co_await step(run, label10, 1, read10);
        }
        // Here the book's branch comes first and the user's is the fallback, the reverse of
        // salesBook().
        const qint64 branch = settings.branchId() >= 1 ? settings.branchId() : userBranch;
        const qint64 priceList = settings.prz();
        const QString key = QString::number(priceList) + u':' + QString::number(branch);
        if (!run->pricesSeen.contains(key)) {
            run->pricesSeen.insert(key);
            const QString label11 = text(u"sync.stTrnPrices", book.name);
            const Read read11 = [priceList, branch] { return discard(Data::itemPricesMap(priceList, branch)); };
            co_await step(run, label11, 1, read11);
        } else {
            drop(1, 1);
        }
        if (!online())
            co_return;
    }
    const QString label12 = L::t(QStringLiteral("sync.stTrnUsers"));
    const Read read12 = [] { return discard(Data::transferUsers()); };
    co_await step(run, label12, 1, read12);
    const QString label13 = L::t(QStringLiteral("sync.stTrnOut"));
    const Read read13 = [] { return discard(Data::transferInbox(1)); };
    co_await step(run, label13, 1, read13);
    // Cleared first, so that a failed inbox read leaves no rows to fetch documents for.
    run->incoming.clear();
    const QString label14 = L::t(QStringLiteral("sync.stTrnIn"));
    const Read read14 = [run]() -> QCoro::Task<> {
        return [](std::shared_ptr<Run> r) -> QCoro::Task<> { r->incoming = co_await Data::transferInbox(0); }(run);
    };
    co_await step(run, label14, 1, read14);
    const QList<TransferRow> rows = run->incoming;
    begin(text(u"sync.stTrnDocs", 0, rows.size()));
    int done = 0;
    // The number of documents is unknown when the plan is made, so the loop moves only the text,
    // and the fixed weight of 2 is added after it, even for an empty inbox. A failed document
    // clears allRead but does not stop the others.
    for (const TransferRow &row : rows) {
        if (!online())
            co_return;
        const qint64 rid = row.rid();
        const Read docRead = [rid] { return discard(Data::transferDoc(rid)); };
        const bool ok = co_await readOk(docRead);
        run->allRead = run->allRead && ok;
        begin(text(u"sync.stTrnDocs", ++done, rows.size()));
    }
    SyncService::warmDone_ += 2;
    SyncService::stepsDone_ += 1;
    SyncService::_notify();
}

QCoro::Task<> CacheRefresh::service(std::shared_ptr<Run> run)
{
    run->profile.reset();
    const QString label15 = L::t(QStringLiteral("sync.stSrvProfile"));
    const Read read15 = [run]() -> QCoro::Task<> {
        return [](std::shared_ptr<Run> r) -> QCoro::Task<> { r->profile = co_await Data::srvProfile(); }(run);
    };
    co_await step(run, label15, 1, read15);
    // Gives back the visit list and the visit documents separately, as they were planned. If the
    // profile read failed with a definite answer, allRead is still true and the refresh can
    // complete without this part.
    if (!run->profile || !run->profile->ok() || !run->profile->isTech()) {
        drop(1, 1);
        drop(2, 1);
        co_return;
    }
    run->visits.clear();
    const QString label16 = L::t(QStringLiteral("sync.stSrvVisits"));
    const Read read16 = [run]() -> QCoro::Task<> {
        return [](std::shared_ptr<Run> r) -> QCoro::Task<> { r->visits = co_await Data::srvVisits(); }(run);
    };
    co_await step(run, label16, 1, read16);
    const QList<SrvVisitRow> visits = run->visits;
    begin(text(u"sync.stSrvDocs", 0, visits.size()));
    int done = 0;
    for (const SrvVisitRow &visit : visits) {
        if (!online())
            co_return;
        const qint64 id = visit.visID();
        const Read visitRead = [id] { return discard(Data::srvVisit(id)); };
        const bool ok = co_await readOk(visitRead);
        run->allRead = run->allRead && ok;
        begin(text(u"sync.stSrvDocs", ++done, visits.size()));
    }
    // Added only after the loop has run through; going offline midway leaves this weight open.
    SyncService::warmDone_ += 2;
    SyncService::stepsDone_ += 1;
    SyncService::_notify();
}

QCoro::Task<> CacheRefresh::complete()
{
    SyncService::warmComplete_ = true;
    const Read settle = [] { return Settings::removeKey(DataRepair::refillKey); };
    // A failure to remove the key is swallowed by readOk(), so it cannot undo the completion
    // already marked above.
    if (DataRepair::refillPending())
        co_await readOk(settle);
    SyncService::warmDone_ = SyncService::warmTotal_;
    SyncService::stepsDone_ = SyncService::stepsTotal_;
    try {
        Settings::put(SyncService::lastFullKey, roundTrip(Clock::utcNow()));
        Settings::put(SyncService::lastFullStepsKey, SyncService::stepsTotal_);
    } catch (...) {
        // The marks are for the home page's line; the refresh itself is done.
    }
    SyncService::_notify();
}
