/*
 * Answers reads of books, transfers, visits, accounts and pictures from the server while online,
 * mostly with a copy in LocalStore to fall back on. Plain reads only choose a key, a fetch and a
 * title, and hand them to _through or _throughArr, which do the saving, the fallback and the error
 * when nothing is stored. Reads that treat some failures or empty replies differently carry their
 * own try blocks. The helpers at the top build the keys and reshape replies and queued operations.
 */
#include "data/Data.h"
#include "data/DataThrough.h"

#include "core/Clock.h"
#include "net/AccInfo.h"
#include "net/CatItem.h"
#include "net/Api.h"
#include "net/EssentialsInfo.h"
#include "net/OpenInvoicesResult.h"
#include "net/PrintReportsInfo.h"
#include "net/ResetAccounts.h"
#include "net/ReadShortfall.h"
#include "net/SessionLost.h"
#include "net/SrvProfileResp.h"
#include "net/SrvVisitDataResp.h"
#include "net/SrvVisitRow.h"
#include "net/SrvVisitsResp.h"
#include "net/TransferBookInfo.h"
#include "net/TransferDoc.h"
#include "net/TransferRow.h"
#include "net/TransferUsersInfo.h"
#include "net/VisitRow.h"

namespace {

QString pair(const char *prefix, qint64 a, qint64 b)
{
    // Prefix book: with 2 and 5 gives book:2:5. The colon between the numbers keeps 1 and 23 apart
    // from 12 and 3.
    return QString::fromLatin1(prefix) + QString::number(a) + u':' + QString::number(b);
}

QString one(const char *prefix, qint64 a) { return QString::fromLatin1(prefix) + QString::number(a); }

QCoro::Task<std::optional<BookDefaults>> stampedBook(qint64 tp, qint64 prop)
{
    std::optional<BookDefaults> book = co_await Api::bookDefaults(tp, prop);
    // Set before _through calls toJson() for the store. The text holds milliseconds but no zone or
    // offset, so a reader has to know which clock it came from.
    if (book)
        book->js.set(u"FetchedAt", Clock::now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    co_return book;
}

// Gives the call the optional result that _through expects from its fetch.
QCoro::Task<std::optional<OpenInvoicesResult>> openInvoices(qint64 account, qint64 tp, qint64 prop)
{
    co_return co_await Api::takePayInvoices(account, tp, prop);
}

// whole(k): an integer value, else 0.
qint64 whole(const Js &js, QStringView key)
{
    const JsonValue value = js[key];
    return value.isInt() ? value.integer() : 0;
}

QString text(const Js &js, QStringView key)
{
    const JsonValue value = js[key];
    return value.isNull() ? QString() : Js::textOf(value);
}

// Gives a queued operation the same row type as a visit from the server. A payload that is not
// JSON, or not an object, yields no row, so pendingVisits skips that one operation and still lists
// the others.
std::optional<VisitRow> queuedVisit(const PendingOp &op)
{
    JsonValue payload;
    try {
        payload = Json::parse(op.payloadJson.toUtf8());
    } catch (const JsonFormatError &) {
        return std::nullopt;
    }
    if (!payload.isObject())
        return std::nullopt;
    const Js in = Js::of(payload);
    // The queue id is negated, so operation 12 becomes Vid -12 and cannot equal a positive id.
    return VisitRow(Js::build({{"Vid", -op.id},
                               {"Aid", whole(in, u"aid")},
                               {"Name", text(in, u"name")},
                               {"VDate", text(in, u"vdate")},
                               {"State", whole(in, u"state")},
                               {"Location", text(in, u"location")},
                               {"Note", text(in, u"note")}}));
}

QCoro::Task<std::optional<Js>> imageReply(qint64 itemId)
{
    return Api::postForm(QStringLiteral("Mobile/ItemImage"), FormFields{{"mid", QString::number(itemId)}});
}

// Rate and AccId are the names taxData reads back from the store, so both places have to change
// together.
JsonObjectPtr taxObject(double rate, qint64 account) { return Js::build({{"Rate", rate}, {"AccId", account}}).map(); }

}

// An em dash, which maxNumInvoice and maxNumTakePay return when the server cannot be asked.
const QString Data::offlineNumber = QStringLiteral("\u2014");

QCoro::Task<std::optional<BookDefaults>> Data::bookDefaults(qint64 tp, qint64 prop)
{
    // The values are captured by copy because this method is no coroutine: it returns the task at
    // once, and its parameters are gone by the time a suspended read resumes.
    return _through<BookDefaults>(pair("book:", tp, prop), [tp, prop] { return stampedBook(tp, prop); },
                                  QStringLiteral("svc.bookProps"));
}

std::optional<BookDefaults> Data::peekBook(qint64 tp, qint64 prop)
{
    // Must build the same key as bookDefaults. Nothing is awaited and the server is not asked, so
    // a book is found only if peek can hand it over right away.
    const JsonValue held = LocalStore::peek(k(pair("book:", tp, prop)));
    if (!held.isObject())
        return std::nullopt;
    return BookDefaults(Js(held.object()));
}

QCoro::Task<std::optional<PrintReportsInfo>> Data::printReports(qint64 tp, qint64 prop)
{
    return _through<PrintReportsInfo>(pair("printrep:", tp, prop), [tp, prop] { return Api::printReports(tp, prop); },
                                      QStringLiteral("svc.printReports"));
}

QCoro::Task<std::optional<ResetAccounts>> Data::resetAccounts(qint64 tp, qint64 prop)
{
    return _through<ResetAccounts>(pair("accs:", tp, prop), [tp, prop] { return Api::resetAccounts(tp, prop); },
                                   QStringLiteral("svc.bookAccs"));
}

QCoro::Task<std::optional<TransferDoc>> Data::transferDoc(qint64 documentId)
{
    return _through<TransferDoc>(one("trndoc:", documentId), [documentId] { return Api::transferRead(documentId); },
                                 QStringLiteral("trn.doc"));
}

QCoro::Task<QList<TransferRow>> Data::transferInbox(qint64 box)
{
    // The row maker is spelled out only to reach the last argument, where true makes _throughArr
    // save with setAside instead of set.
    return _throughArr<TransferRow>(one("trninbox:", box), [box] { return Api::transferInbox(box); },
                                    QStringLiteral("trn.title"), _made<TransferRow>, true);
}

QCoro::Task<std::optional<TransferBookInfo>> Data::transferBook(qint64 prop)
{
    return _through<TransferBookInfo>(one("trnbook:", prop), [prop] { return Api::transferBook(prop); },
                                      QStringLiteral("svc.bookProps"));
}

QCoro::Task<std::optional<TransferUsersInfo>> Data::transferUsers()
{
    return _through<TransferUsersInfo>(QStringLiteral("trnusers"), &Api::transferUsers, QStringLiteral("trn.users"));
}

QCoro::Task<std::optional<SrvVisitDataResp>> Data::srvVisit(qint64 visitId)
{
    return _through<SrvVisitDataResp>(one("srvvisit:", visitId), [visitId] { return Api::srvVisitData(visitId); },
                                      QStringLiteral("srv.visit"));
}

QCoro::Task<QList<SrvVisitRow>> Data::srvVisits()
{
    const std::optional<SrvVisitsResp> got =
        co_await _through<SrvVisitsResp>(QStringLiteral("srvvisits"), &Api::srvMyVisits, QStringLiteral("srv.title"));
    // No reply becomes an empty list. Having neither server nor stored copy is a different case:
    // _through throws OfflineDataMissing, which passes through here.
    co_return got ? got->rows() : QList<SrvVisitRow>();
}

QCoro::Task<std::optional<SrvProfileResp>> Data::srvProfile()
{
    return _through<SrvProfileResp>(QStringLiteral("srvprofile"), &Api::srvProfile, QStringLiteral("srv.title"));
}

QCoro::Task<OpenInvoicesResult> Data::takePayInvoices(qint64 accountId, qint64 tp, qint64 prop)
{
    // The account comes last: tp 1, prop 2 and account 9 give tkpinv:1:2:9.
    const QString key = pair("tkpinv:", tp, prop) + u':' + QString::number(accountId);
    const std::optional<OpenInvoicesResult> got = co_await _through<OpenInvoicesResult>(
        key, [accountId, tp, prop] { return openInvoices(accountId, tp, prop); }, QStringLiteral("tp.inv.what"));
    co_return got ? *got : OpenInvoicesResult(Js());
}

QCoro::Task<QList<VisitRow>> Data::visits(QString from, QString to)
{
    // Both dates are in the key, so offline a range is found only if that exact range was fetched
    // before.
    return _throughArr<VisitRow>(QStringLiteral("visits:") + from + u':' + to,
                                 [from, to] { return Api::visitsList(from, to); }, QStringLiteral("svc.visitsLog"));
}

QCoro::Task<QList<CatItem>> Data::categories()
{
    return _throughArr<CatItem>(QStringLiteral("cats"), &Api::categories, QStringLiteral("svc.categories"));
}

QCoro::Task<QList<VisitRow>> Data::pendingVisits()
{
    QList<PendingOp> ops;
    try {
        ops = co_await LocalStore::pending(AppSession::scope());
    } catch (const std::exception &) {
        // A queue that cannot be read counts as having no pending visits, so the caller needs no
        // handler for it.
        co_return QList<VisitRow>();
    }
    QList<VisitRow> rows;
    // Walks the queue backwards, so the operation that pending() lists last becomes the first row.
    for (auto op = ops.crbegin(); op != ops.crend(); ++op)
        if (op->kind == QLatin1String("visit"))
            if (std::optional<VisitRow> row = queuedVisit(*op))
                rows.append(*row);
    co_return rows;
}

QCoro::Task<std::optional<EssentialsInfo>> Data::essentials()
{
    const QString key = k(QStringLiteral("essentials"));
    if (!AppSession::offline()) {
        bool fault = false;
        try {
            const std::optional<EssentialsInfo> got = co_await Api::essentials();
            // A reply that is not ok is neither saved nor returned: the stored copy stays intact
            // and answers instead.
            if (got && got->js.ok()) {
                co_await LocalStore::set(key, JsonValue(got->toJson()));
                co_return got;
            }
        } catch (const HttpStatusError &) {
            // An HTTP status error is noted and then uses the stored copy like a NetFault does,
            // but without calling _fellBack.
            ReadShortfall::noteUnlessDefinite(std::current_exception());
        } catch (const NetFault &) {
            fault = true;
        }
        if (fault)
            _fellBack();
    }
    const JsonObjectPtr cached = co_await LocalStore::getMap(key);
    if (!cached)
        co_return std::nullopt;
    co_return EssentialsInfo(Js(cached));
}

QCoro::Task<std::pair<double, qint64>> Data::taxData(qint64 taxId)
{
    // An id of 0 or less means no tax and costs no request. The same pair of zeros comes back when
    // the server cannot be reached and nothing is stored.
    if (taxId <= 0)
        co_return std::pair<double, qint64>(0.0, 0);
    const QString key = k(one("tax:", taxId));
    if (!AppSession::offline()) {
        try {
            const std::pair<double, qint64> got = co_await Api::taxData(taxId);
            co_await LocalStore::set(key, JsonValue(taxObject(got.first, got.second)));
            co_return got;
        } catch (const NetFault &) {
        }
        _fellBack();
    }
    const JsonObjectPtr cached = co_await LocalStore::getMap(key);
    if (!cached)
        co_return std::pair<double, qint64>(0.0, 0);
    const Js js(cached);
    co_return std::pair<double, qint64>(js.d(u"Rate"), js.i(u"AccId"));
}

QCoro::Task<std::optional<AccInfo>> Data::stockAccount(qint64 storeId)
{
    if (storeId < 1)
        co_return std::nullopt;
    const QString key = k(one("stockacc:", storeId));
    if (!AppSession::offline()) {
        bool fault = false;
        try {
            const std::optional<AccInfo> got = co_await Api::stockAccount(storeId);
            if (got)
                co_await LocalStore::set(key, JsonValue(got->toJson()));
            // An empty reply is the server's answer and is returned as it is, whereas essentials
            // would turn to its stored copy.
            co_return got;
        } catch (const SessionLost &) {
            throw;
        } catch (const NetFault &) {
            fault = true;
        } catch (const std::exception &) {
            ReadShortfall::noteUnlessDefinite(std::current_exception());
            // Ends here without looking at the stored account, which is used only when offline or
            // after a NetFault.
            co_return std::nullopt;
        }
        if (fault)
            _fellBack();
    }
    const JsonObjectPtr cached = co_await LocalStore::getMap(key);
    if (!cached)
        co_return std::nullopt;
    co_return AccInfo(Js(cached));
}

// Online, nullopt means the fetch threw, while an empty string means the reply brought no picture.
// Callers have to keep the two apart.
QCoro::Task<std::optional<QString>> Data::itemImage(qint64 itemId)
{
    const QString key = k(one("img:", itemId));
    if (AppSession::offline())
        co_return co_await LocalStore::getString(key, false);
    // Asked directly rather than through the endpoint that answers "" for every
    // failure: a failed fetch must not read as "this item has no picture".
    std::optional<Js> reply;
    try {
        reply = co_await imageReply(itemId);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
    const QString image = reply ? reply->s(u"Image") : QString();
    if (!image.isEmpty())
        co_await LocalStore::set(key, JsonValue(image), false);
    co_return image;
}

// No stored number is ever used: offline or after a NetFault the caller gets offlineNumber, and
// other exceptions pass through.
QCoro::Task<QString> Data::maxNumInvoice(qint64 tp, qint64 prop)
{
    if (AppSession::offline())
        co_return offlineNumber;
    try {
        co_return co_await Api::maxNumInvoice(tp, prop);
    } catch (const NetFault &) {
    }
    _fellBack();
    co_return offlineNumber;
}

// Takes prop before tp, the reverse of maxNumInvoice. Both are qint64, so the compiler will not
// notice swapped arguments.
QCoro::Task<QString> Data::maxNumTakePay(qint64 prop, qint64 tp)
{
    if (AppSession::offline())
        co_return offlineNumber;
    try {
        co_return co_await Api::maxNumTakePay(prop, tp);
    } catch (const NetFault &) {
    }
    _fellBack();
    co_return offlineNumber;
}
