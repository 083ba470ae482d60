#pragma once

#include "net/IoTransport.h"
#include "net/Json.h"
#include "net/ModelsFwd.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class Js;

// Form fields in the order they are written.
using FormFields = QList<std::pair<QString, QString>>;
using OptTimeout = std::optional<std::chrono::milliseconds>;

// The client of the company server's protocol. The models it returns are
// declared here only: a caller includes those it uses.
class Api {
public:
    static constexpr std::chrono::seconds defaultTimeout{60};

    // Sent as "X-App-Build" when not empty; set once by the start sequence.
    static inline QString buildNumber;
    // The silent re-login; answers whether the session is back.
    static inline std::function<QCoro::Task<bool>()> reloginHook;
    // Set once at start to the note rule of document payloads (DocNote::capPayload).
    static inline void (*capNotes)(JsonObject &payload) = nullptr;
    // Told after the connection mode or the local address changed what
    // baseUrl() answers.
    static inline std::function<void()> addressChanged;

    // The hosted server: a value of the build.
    static QString cloudUrl();
    static QString baseUrl();
    static QString mode();
    static bool isLocalMode();
    static QString localUrl();
    static void setLocalUrl(const QString &url);
    static void setMode(const QString &mode);
    static QString cleanUrl(const QString &text);

    static IoTransport &transport();

    // Sign-in, companies and heartbeat.
    static QCoro::Task<std::optional<LoginResponse>> login(QString slug, QString userName, QString password,
                                                           QString secretKey,
                                                           std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    static QCoro::Task<std::optional<OkResponse>> logout();
    static QCoro::Task<QList<StoreItem>> getStores(std::optional<std::chrono::milliseconds> timeout);
    static QCoro::Task<std::optional<PingResponse>> ping();
    static QCoro::Task<std::optional<EssentialsInfo>> essentials();

    // Catalogue, units, prices and balances. Reads answering "nothing on failure" still raise SessionLost.
    static QCoro::Task<QList<PosItem>> posCatalog(QString term, qint64 categoryId, qint64 warehouseId,
                                                  qint64 branchId, bool noBalance, qint64 skip, qint64 take,
                                                  OptTimeout timeout = std::nullopt);
    static QCoro::Task<std::optional<QString>> catalogStamp();
    static QCoro::Task<std::optional<QList<ItemCatRow>>> itemCats();
    static QCoro::Task<QList<CatItem>> categories();
    static QCoro::Task<std::optional<QList<UnitCodeItem>>> unitCodes();
    static QCoro::Task<std::optional<UnitScanItem>> unitCodeScan(QString code, qint64 tp, qint64 branchId);
    static QCoro::Task<QList<MatUnitRow>> matUnits(qint64 itemId, qint64 priceList);
    // "" on every failure, a lost session included: a missing picture never stops a screen.
    static QCoro::Task<QString> itemImage(qint64 itemId);
    static QCoro::Task<std::optional<QList<ItemPriceRow>>> itemPrices(qint64 priceList, qint64 branchId);
    static QCoro::Task<std::optional<QList<RatePriceRow>>> ratePrices(qint64 priceList, qint64 branchId);
    static QCoro::Task<std::optional<QList<StockBalRow>>> stockBalances(qint64 warehouseId, qint64 branchId);
    // (rate, account id); (0.0, 0) without a request for an id of 0 or less.
    static QCoro::Task<std::pair<double, qint64>> taxData(qint64 taxId);
    // Puts the item names of a reply in the order the language shows them: "GetANa" holds the
    // name in that language. The server sends the Arabic name first; a view already arranged
    // for another language is arranged back, so cached objects can follow a language change.
    static Js rawNames(Js view, const QString &langCode);
    static bool namesArrangedFor(const Js &view, const QString &langCode);

    // Accounts, customers, ledgers and figures.
    static QCoro::Task<QList<EntryAccountRow>> entryAccountList(QString term, qint64 option);
    static QCoro::Task<QList<CustRow>> accountList(qint64 tp, QString term);
    static QCoro::Task<QList<PartyRow>> customers();
    static QCoro::Task<std::optional<AddCustomerResponse>> addCustomer(QString name, QString phone, QString mobile,
                                                                       QString taxNumber, QString address,
                                                                       QString city, QString note);
    static QCoro::Task<std::optional<AccInfo>> stockAccount(qint64 warehouseId);
    static QCoro::Task<std::optional<ResetAccounts>> resetAccounts(qint64 tp, qint64 prop);
    static QCoro::Task<OpenInvoicesResult> takePayInvoices(qint64 accountId, qint64 tp, qint64 prop);
    static QCoro::Task<std::optional<LedgerResponse>> ledgerRows(QList<qint64> accountIds, QString from, QString to,
                                                                 bool previousBalance);
    static QString ledgerPayload(const QList<qint64> &accountIds, const QString &from, const QString &to,
                                 bool previousBalance);
    static JsonObjectPtr _ledgerRequest(const QList<qint64> &accountIds, const QString &from, const QString &to,
                                        bool previousBalance);
    static QCoro::Task<QList<qint64>> ledgerExpand(qint64 accountId);
    static QCoro::Task<std::optional<DashboardMetrics>> dashboard(QString from, QString to, qint64 branchId);
    static QCoro::Task<std::optional<DailyIncomeMetrics>> dailyIncome(QString from, QString to, qint64 branchId);
    // ServerRefusal unless the reply's "ok" is true.
    static QCoro::Task<QList<DailyMoveRow>> dailyMoves(QString from, QString to, qint64 branchId);

    // Documents, books, numbers and saves.
    static QCoro::Task<std::optional<BookDefaults>> bookDefaults(qint64 tp, qint64 prop);
    static QCoro::Task<QString> maxNumInvoice(qint64 tp, qint64 prop);
    static QCoro::Task<QString> maxNumTakePay(qint64 prop, qint64 tp);
    // The payload's notes are cut to the server's limit first, in the caller's own object.
    static QCoro::Task<std::optional<SaveResponse>> saveInvoice(JsonObjectPtr payload);
    static QCoro::Task<std::optional<SaveResponse>> saveTakePay(JsonObjectPtr payload);
    static QCoro::Task<std::optional<OkResponse>> postTakePay(qint64 voucherId, qint64 tp, QString date);
    static QCoro::Task<std::optional<SaveResponse>> saveStockCount(JsonObjectPtr payload);
    static QCoro::Task<QList<SourceInvoiceRow>> sourceInvoices(qint64 branchId, qint64 accountId);
    static QCoro::Task<QList<ReturnLineRow>> returnRows(qint64 invoiceId, qint64 tp);
    static std::optional<SaveResponse> _save(const std::optional<Js> &view);
    static std::optional<OkResponse> _ok(const std::optional<Js> &view);

    // Transfers, service visits and the visit log.
    static QCoro::Task<std::optional<TransferDoc>> transferRead(qint64 transferId);
    static QCoro::Task<QList<TransferRow>> transferInbox(qint64 box);
    static QCoro::Task<std::optional<TransferUsersInfo>> transferUsers();
    static QCoro::Task<std::optional<TransferBookInfo>> transferBook(qint64 prop);
    static QCoro::Task<std::optional<SrvVisitDataResp>> srvVisitData(qint64 visitId);
    static QCoro::Task<std::optional<SrvVisitsResp>> srvMyVisits();
    static QCoro::Task<std::optional<SrvProfileResp>> srvProfile();
    static QCoro::Task<std::optional<OkResponse>> srvPost(QString path, JsonObjectPtr payload);
    // Every entry as a form field written by dotNetText; the caller's payload is left as it was.
    static QCoro::Task<std::optional<SaveResponse>> visitSave(JsonObjectPtr payload);
    static QCoro::Task<QList<VisitRow>> visitsList(QString from, QString to);
    // A value as the server's form reader expects it: "True"/"False", whole reals without a fraction.
    static QString dotNetText(const JsonValue &value);

    // Reports, print pages and messaging.
    static QCoro::Task<std::optional<PrintReportsInfo>> printReports(qint64 tp, qint64 prop);
    static QCoro::Task<PrintReportsInfo> queryReports();
    static QCoro::Task<QString> printHtml(qint64 reportId, qint64 documentId, qint64 tp);
    static QCoro::Task<QString> printQueryHtml(qint64 reportId, QString payload);
    // A resource of the company server that a printed page shows (a picture, a style sheet):
    // one GET with the session's cookies, logged, a redirect handed back and never followed.
    // ServerRefusal for an address on another server: the session's cookies never go there.
    static QCoro::Task<RawResponse> serverResource(QUrl url);
    static QCoro::Task<std::optional<WaSendResponse>> waSendText(QString to, QString text);
    static QCoro::Task<std::optional<WaSendResponse>> waSendInvoice(qint64 documentId, qint64 tp, qint64 prop);
    static QCoro::Task<std::optional<WaSendResponse>> tgSendInvoice(qint64 documentId, qint64 tp, qint64 prop);

    // Serial-numbered items; the two reads raise ServerRefusal unless the reply's "ok" is true.
    static QCoro::Task<QList<SerialReportRow>> serialReportRun(QString from, QString to, QString serial,
                                                               QList<qint64> typeCodes);
    static QCoro::Task<QList<SerialDashRow>> serialDash(qint64 warehouseId);
    static QCoro::Task<std::optional<OkResponse>> serialSave(qint64 id, QString serial, qint64 orderId, bool blocked,
                                                             bool changeBlocked, bool changeHide, double cost,
                                                             double price, bool changePrice, bool hide,
                                                             qint64 location);
    // A real as the server reads it: whole values without a fraction, others in their shortest form.
    static QString invariant(double value);

    // The request forms; each gives the parsed reply, or nothing for an empty body.
    static QCoro::Task<std::optional<Js>> postForm(QString path, FormFields fields = {},
                                                   std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    static QCoro::Task<std::optional<Js>> postJson(QString path, JsonObjectPtr map,
                                                   std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    static QCoro::Task<std::optional<Js>> _sendJson(QString path, QString contentType, QByteArray body,
                                                    std::optional<std::chrono::milliseconds> timeout);
    static std::optional<Js> _parse(const RawResponse &reply, const QString &path);
    // As _parse; a body of parseAsideFrom bytes or more is parsed on a worker.
    static QCoro::Task<std::optional<Js>> _parseAside(RawResponse reply, QString path);
    static constexpr qsizetype parseAsideFrom = 256 * 1024;

    // Gives the body as text for a status from 200 to 299, else HttpStatusError.
    static QCoro::Task<QString> _getText(QString pathAndQuery);

    static QString _form(const FormFields &fields);
    static QString _trim(const QString &text);
    // One logical call: retries of the safe reads and the healing of a lost session.
    static QCoro::Task<RawResponse> _send(QString method, QString path, std::optional<QString> contentType,
                                          std::optional<QByteArray> body,
                                          std::optional<std::chrono::milliseconds> timeout = std::nullopt,
                                          bool json = false);
    // One exchange, logged.
    static QCoro::Task<RawResponse> _once(QString method, QString path, std::optional<QString> contentType,
                                          std::optional<QByteArray> body, std::chrono::milliseconds timeout);
    static QCoro::Task<RawResponse> _exchange(QString method, QUrl url, std::optional<QString> contentType,
                                              std::optional<QByteArray> body, std::chrono::milliseconds timeout,
                                              IoTransport::Delivery delivery);
    static QUrl _u(const QString &path);
    static void _prepare(const QString &base);
    static bool _isSessionLost(const RawResponse &reply, bool json);
    static QString _pathKey(const QString &path);

    // Retries normally wait 300 ms and 900 ms on a timer; tests pass a pause that returns at once.
    using Pause = QCoro::Task<> (*)(std::chrono::milliseconds);
    static void setRetryPauseForTest(Pause pause);
    // Replaces the 60 s limit of calls that name none, so tests can meet a time-out quickly.
    static void setDefaultTimeoutForTest(std::optional<std::chrono::milliseconds> limit);
    // Points the cloud mode at a server of the test's own; none restores the built-in address.
    static void setCloudUrlForTest(std::optional<QString> url);
    static void resetForTest();

private:
    static std::optional<Js> _decoded(QByteArray body);
    static void _checkStatus(const RawResponse &reply);
    static std::optional<Js> _settled(const RawResponse &reply, const QString &path, std::optional<Js> view);
    static void _ensureModeMigrated();
    static void _tellIfAddressChanged(const QString &before);
    static QCoro::Task<bool> _heal();
};
