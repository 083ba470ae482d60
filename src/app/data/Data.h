#pragma once

#include "data/BalanceToken.h"
#include "data/CatalogDownload.h"
#include "data/CatalogNames.h"
#include "data/RatePricing.h"
#include "data/UnitCodeTable.h"
#include "net/Js.h"
#include "net/Json.h"
#include "net/ModelsFwd.h"
#include "net/PosItem.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QSet>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class BalanceGuard;
class ItemMatcher;
struct PendingOp;

// The facade through which every screen reads and writes the company's data:
// the server when it can be reached, else the cache and the queue on the device.
// Rows are kept per session scope, so two users of one machine never share them.
// The models it returns are declared here only: a caller includes those it uses.
class Data {
public:
    template <typename T>
    using Fetch = std::function<QCoro::Task<std::optional<T>>()>;
    template <typename T>
    using FetchList = std::function<QCoro::Task<QList<T>>()>;
    template <typename T>
    using Make = std::function<T(Js)>;
    // Account id to the signed change of its balance; no zero ids, no zero amounts.
    using Effects = QMap<qint64, double>;

    // The key under the session's scope: "acme:ali" and "cats" give "acme:ali:cats".
    static QString k(const QString &key);

    // Set once at start to the synchronisation service's offline marking
    // (SyncService::wentOffline) and its recount of the queue (SyncService::refreshPending).
    static inline void (*wentOffline)() = nullptr;
    static inline QCoro::Task<> (*pendingChanged)() = nullptr;
    // A network fault: the session reads from the cache from now on.
    static void markOffline();

    // Cache-through reads. Keys are unscoped; `title` is the text key naming the data
    // when nothing is cached. Online failures other than a network fault reach the caller.
    template <typename T>
    static QCoro::Task<std::optional<T>> _through(QString key, Fetch<T> fetch, QString title, Make<T> make = _made<T>);
    // With `aside`, the answer is encoded and written to the cache on a worker (a long list).
    template <typename T>
    static QCoro::Task<QList<T>> _throughArr(QString key, FetchList<T> fetch, QString title, Make<T> make = _made<T>,
                                             bool aside = false);
    // Stored chunked; a balance list together with its balance mark, under the balance lock.
    template <typename T>
    static QCoro::Task<QList<T>> _throughList(QString key, FetchList<T> fetch, QString title, Make<T> make = _made<T>);
    // The cached rows when reading offline; nothing cached fails with `title`.
    template <typename T>
    static QCoro::Task<QList<T>> _offlineRows(QString key, QString title, Make<T> make);
    // The cached rows, or none when nothing is cached; never asks the server.
    template <typename T>
    static QCoro::Task<std::optional<QList<T>>> _cachedList(QString scopedKey, Make<T> make = _made<T>, bool hot = true);
    // Reads that are never cached; `title` is already localised.
    template <typename R>
    static QCoro::Task<R> _onlineOnly(std::function<QCoro::Task<R>()> fetch, QString title);
    static bool _isBalanceList(const QString &key);

    // Memory copies are fresh while younger than the limit, strictly.
    static bool _fresh(const QDateTime &loadedUtc, qint64 limitMicros);

    // The five reads that are never cached.
    static QCoro::Task<std::optional<LedgerResponse>> ledgerRows(QList<qint64> accountIds, QString from, QString to,
                                                                 bool previousBalance);
    static QCoro::Task<QList<qint64>> ledgerExpand(qint64 accountId);
    static QCoro::Task<QList<SerialDashRow>> serialDash(qint64 storeId);
    static QCoro::Task<QList<SerialReportRow>> serialReport(QString from, QString to, QString serial,
                                                            QList<qint64> types);
    static QCoro::Task<std::optional<OkResponse>> serialSave(qint64 id, QString serial, qint64 orderId, bool blocked,
                                                             bool changeBlocked, bool changeHide, double cost,
                                                             double price, bool changePrice, bool hide,
                                                             qint64 location);

    // Writes: to the server when it can be reached, else queued and answered as queued.
    // A save whose request left but whose answer never came is queued marked
    // outcome unknown, since the server may have saved it.
    static QCoro::Task<std::optional<SaveResponse>> saveInvoice(JsonObjectPtr payload, qint64 tp, qint64 prop,
                                                                QString descr, double total);
    static QCoro::Task<std::optional<SaveResponse>> saveTransfer(JsonObjectPtr payload, qint64 prop, QString descr,
                                                                 double total);
    static QCoro::Task<std::optional<SaveResponse>> saveTakePay(JsonObjectPtr payload, qint64 tp, qint64 prop,
                                                                QString descr, double total);
    static QCoro::Task<std::optional<SaveResponse>> saveStockCount(JsonObjectPtr payload, QString descr, double total);
    static QCoro::Task<std::optional<SaveResponse>> saveVisit(JsonObjectPtr payload, QString descr);
    static QCoro::Task<AddCustomerResponse> addCustomer(QString name, QString mobile, QString taxNum, QString address,
                                                        QString city);
    static QCoro::Task<std::optional<OkResponse>> srvAction(qint64 visitId, qint64 action, JsonObjectPtr payload,
                                                            QString descr);
    static QString _srvPath(qint64 action);
    static QCoro::Task<SaveResponse> _enqueue(QString kind, JsonObjectPtr payload, qint64 tp, qint64 prop,
                                              QString descr, double total, bool outcomeUnknown = false);
    static qint64 payloadInt(const JsonValue &value);
    static double _dbl(const JsonValue &value);
    // A queued service action changes the cached visit and list as the server would.
    static QCoro::Task<> _srvMutateCache(qint64 visitId, qint64 action, JsonObjectPtr payload);
    // A customer made offline joins the cached customer list at once.
    static QCoro::Task<> _appendLocalCustomer(JsonObjectPtr row);
    static QCoro::Task<> _appendToSalesDirectory(JsonObjectPtr party);

    // Balance effects of unsent documents.
    static QCoro::Task<Effects> pendingBalanceEffects(QString listKey);
    static QCoro::Task<> confirmPushed(PendingOp op, JsonObjectPtr payload);
    static Effects _effects(const QString &kind, qint64 tp, const JsonObjectPtr &payload);
    struct PushedEntry {
        qint64 seq = 0;
        qint64 account = 0;
        double amount = 0;
    };
    struct Ledger {
        qint64 last = 0;
        QList<PushedEntry> entries;
    };
    static QCoro::Task<Ledger> _ledger();
    static QCoro::Task<> _putBalanceList(QString listKey, JsonListPtr rows);
    static QCoro::Task<qint64> _balanceMark(QString listKey);
    static QString _markKey(const QString &listKey);
    static constexpr int pushedKept = 2000;

    // The balance lock: held by an online balance-list fetch until the list and its
    // mark are stored, and by the push while it sends and confirms one operation.
    // Not re-entrant.
    static QCoro::Task<BalanceGuard> balanceAcquire();
    static void balanceRelease(BalanceTokenPtr token);
    static bool balanceHeld() { return _balanceLock != nullptr; }

    // Figures: from the server, else from the queue.
    static QCoro::Task<std::optional<DashboardMetrics>> dashboard(QString from, QString to, qint64 branch);
    static QCoro::Task<std::optional<DailyIncomeMetrics>> dailyIncome(QString from, QString to, qint64 branch);
    static QCoro::Task<QList<DailyMoveRow>> dailyMoves(QString from, QString to, qint64 branch);
    static QCoro::Task<QList<PendingOp>> _localOps(QString from, QString to);
    static DashboardMetrics dashboardFromOps(const QList<PendingOp> &ops);
    static DailyIncomeMetrics _incomeFromOps(const QList<PendingOp> &ops);
    static DailyMoveRow _toDailyRow(const PendingOp &op);
    static bool inRange(const QDateTime &time, const QString &from, const QString &to);
    static QString tpName(qint64 tp);

    // Account lists, balance lists all three.
    static QCoro::Task<QList<PartyRow>> customers();
    static QCoro::Task<QList<CustRow>> accountList(qint64 tp, QString term);
    static QCoro::Task<QList<EntryAccountRow>> entryAccountList(QString term, qint64 opt);
    static QString _pickTp(qint64 tp);
    static QString custPickList(qint64 tp);
    static bool tokenHas(const QString &query, const QStringList &fields);
    // The last list fetched online with an empty search in this run; no network, no database.
    static std::optional<QList<CustRow>> peekAccountList(qint64 tp);
    static std::optional<QList<EntryAccountRow>> peekEntryList(qint64 opt);
    static QCoro::Task<std::optional<double>> creditLimitOf(qint64 accountId);

    // Catalogue reads.
    using Items = QList<PosItem>;
    // Item id to category id.
    using ItemCats = QHash<qint64, qint64>;
    static qint64 noBal(bool withBal);
    static QCoro::Task<Items> posCatalog(QString term, qint64 category, qint64 storeId, qint64 branch,
                                         bool serverSearch, CatalogDownload::FirstPage firstPage = {},
                                         bool withBal = false);
    static QCoro::Task<Items> fetchFullCatalog(qint64 storeId, qint64 branch, std::optional<QString> stamp,
                                               CatalogDownload::FirstPage firstPage = {},
                                               CatalogDownload::OnPage onPage = {}, bool withBal = false);
    static QCoro::Task<Items> _catalogHotGet(qint64 storeId, qint64 branch, bool withBal, bool anyAge,
                                             CatalogDownload::FirstPage firstPage);
    // The fresh hot catalogue without balances; no network, no database.
    static std::optional<Items> peekCatalog(qint64 storeId, qint64 branch);
    static QCoro::Task<std::optional<Items>> _cachedCatalog(qint64 storeId, qint64 branch);
    static ItemMatcher itemMatcher(const QString &term);
    static const QString &_itemKey(const PosItem &item);
    static QCoro::Task<std::optional<ItemCats>> itemCatsMap();

    // Unit codes.
    static QCoro::Task<UnitCodes> unitCodesMap(bool refresh = false);
    static std::optional<UnitCodeTable::Match> matchUnitCode(const UnitCodes &table, const QString &code,
                                                             const QSet<qint64> &itemIds);

    // Price lists, rate prices and stock balances: item id to its number(s), or none.
    using Amounts = QHash<qint64, double>;
    static QCoro::Task<std::optional<Amounts>> itemPricesMap(qint64 priceList, qint64 branch);
    static QCoro::Task<std::optional<RatePricing::Bases>> ratePricesMap(qint64 rateBasis, qint64 branch,
                                                                       bool fresh = false);
    static QCoro::Task<std::optional<Amounts>> stockBalances(qint64 storeId, qint64 branch);
    static RatePricing::Bases _rateMap(const QList<RatePriceRow> &rows);

    // Book, transfer, service and other reads.
    static QCoro::Task<std::optional<BookDefaults>> bookDefaults(qint64 tp, qint64 prop);
    static std::optional<BookDefaults> peekBook(qint64 tp, qint64 prop);
    static QCoro::Task<std::optional<PrintReportsInfo>> printReports(qint64 tp, qint64 prop);
    static QCoro::Task<std::optional<ResetAccounts>> resetAccounts(qint64 tp, qint64 prop);
    static QCoro::Task<std::optional<TransferDoc>> transferDoc(qint64 documentId);
    static QCoro::Task<QList<TransferRow>> transferInbox(qint64 box);
    static QCoro::Task<std::optional<TransferBookInfo>> transferBook(qint64 prop);
    static QCoro::Task<std::optional<TransferUsersInfo>> transferUsers();
    static QCoro::Task<std::optional<SrvVisitDataResp>> srvVisit(qint64 visitId);
    static QCoro::Task<QList<SrvVisitRow>> srvVisits();
    static QCoro::Task<std::optional<SrvProfileResp>> srvProfile();
    static QCoro::Task<OpenInvoicesResult> takePayInvoices(qint64 accountId, qint64 tp, qint64 prop);
    static QCoro::Task<QList<VisitRow>> visits(QString from, QString to);
    static QCoro::Task<QList<VisitRow>> pendingVisits();
    static QCoro::Task<QList<CatItem>> categories();
    static QCoro::Task<std::optional<EssentialsInfo>> essentials();
    // (rate, account id).
    static QCoro::Task<std::pair<double, qint64>> taxData(qint64 taxId);
    static QCoro::Task<std::optional<AccInfo>> stockAccount(qint64 storeId);
    // The encoded picture; "" when the server said the item has none; nothing
    // when that is not known now (the fetch failed, or offline with nothing cached).
    static QCoro::Task<std::optional<QString>> itemImage(qint64 itemId);
    // "—" while offline.
    static QCoro::Task<QString> maxNumInvoice(qint64 tp, qint64 prop);
    static QCoro::Task<QString> maxNumTakePay(qint64 prop, qint64 tp);
    static const QString offlineNumber;

    // Item units and scans.
    static QCoro::Task<std::optional<UnitScanItem>> unitCodeScan(QString code, qint64 tp, qint64 branch,
                                                                 qint64 storeId, qint64 catBranch = -1);
    static QCoro::Task<std::optional<UnitScanItem>> unitCodeScanLocal(QString code, qint64 tp, qint64 storeId,
                                                                      qint64 branch);
    static UnitScanItem toScanItem(const PosItem &item, const UnitCodeRow &unit, qint64 tp);
    static QCoro::Task<QList<MatUnitRow>> matUnits(qint64 itemId, qint64 priceList);
    static QCoro::Task<std::optional<QList<MatUnitRow>>> _unitsFromCache(qint64 itemId, qint64 priceList);
    static void _keepHot(Items items);
    // The hot copy in the current language's name order; only while there is one.
    static const Items &_hotItems();

    static void resetForTest();

    // Memory state: lives for the process, every key carries the scope. A coroutine
    // answers a member through std::as_const: QCoro moves out of a plain lvalue.
    static inline QHash<QString, JsonListPtr> _lastLists;
    // Cleared after every online document save, so the next read fetches the catalogue again.
    static inline std::optional<QString> _catalogHotKey;
    static inline QString _catalogHotStamp;
    static inline bool _catalogStale = false;
    static inline std::optional<Items> _catalogHot;
    static inline CatalogNames::Mark _catalogHotNames;
    static inline QDateTime _catalogHotUtc = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    static inline std::optional<ItemCats> _itemCats;
    static inline QString _itemCatsScope;
    static inline QDateTime _catsHotUtc = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    static inline UnitCodes _unitCodes;
    static inline QString _unitCodesScope;
    static inline std::optional<Amounts> _przHot;
    static inline std::optional<QString> _przHotKey;
    static inline QDateTime _przHotUtc = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    static inline std::optional<RatePricing::Bases> _rateHot;
    static inline std::optional<QString> _rateHotKey;
    static inline QDateTime _rateHotUtc = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    // Each catalogue page may take this long; tests shorten it.
    static inline std::chrono::milliseconds _catalogPageLimit{25000};
    static constexpr qint64 catalogFreshMicros = 180'000'000;
    static constexpr qint64 mapsFreshMicros = 600'000'000;

private:
    template <typename T>
    static T _made(Js view)
    {
        return T(std::move(view));
    }
    template <typename T>
    static JsonListPtr _objectsOf(const QList<T> &models);
    template <typename T>
    static QList<T> _rowsOf(const JsonListPtr &list, const Make<T> &make);
    // Step 2 of every cache-through form: the user may not read the cache.
    static void _refuseOnlineOnly();
    // A read met a network fault: the session goes offline and the answer comes from the device.
    static void _fellBack();
    static QCoro::Task<std::optional<SaveResponse>> _save(QString kind, JsonObjectPtr payload, qint64 tp, qint64 prop,
                                                          QString descr, double total, Fetch<SaveResponse> send,
                                                          bool changesStock);
    static void _markCatalogStale();
    // An online fetch of a whole balance list with an empty search, kept for
    // first paints and stored with its mark, all under the balance lock.
    template <typename T>
    static QCoro::Task<QList<T>> _fetchBalanceList(QString key, FetchList<T> fetch);
    static QCoro::Task<QList<EntryAccountRow>> _entryAccounts(QString term, qint64 opt);

    static inline BalanceTokenPtr _balanceLock;
};
