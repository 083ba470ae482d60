/*
 * Saves invoices, vouchers and stock counts, and reads what is needed to fill them in: book
 * defaults, next numbers, source invoices and return rows. Payloads for saveInvoice and
 * saveTakePay pass through withCappedNotes before postJson, while the stock count goes out
 * untouched. None of the save methods checks the ok flag, so the caller has to read the response
 * to know whether the save went through.
 */
#include "net/Api.h"

#include "core/L.h"
#include "net/ApiReply.h"
#include "net/BookDefaults.h"
#include "net/OkResponse.h"
#include "net/ReturnLineRow.h"
#include "net/SaveResponse.h"
#include "net/SourceInvoiceRow.h"

// Requests are built outside the coroutines: braced lists of literals in a coroutine frame
// trip the compiler.
namespace {

using Reply = QCoro::Task<std::optional<Js>>;

// The next number of a book: "1" for a book the server has nothing to say about.
QCoro::Task<QString> nextNumberOf(Reply request)
{
    const auto reply = co_await std::move(request);
    // The "1" stands in only for a missing reply; a reply at hand gives whatever its Number reads
    // as.
    co_return reply ? reply->s(u"Number") : QStringLiteral("1");
}

// The caller keeps the payload it sent, notes cut as the server stored them.
JsonObjectPtr withCappedNotes(JsonObjectPtr payload)
{
    // A null payload becomes an empty object, as the hook below is given the object itself and not
    // the pointer.
    if (!payload)
        payload = JsonObject::create();
    // The hook may be unset, in which case the notes go out uncut.
    if (Api::capNotes)
        Api::capNotes(*payload);
    return payload;
}

}

std::optional<SaveResponse> Api::_save(const std::optional<Js> &view) { return JsView::wrapN<SaveResponse>(view); }

std::optional<OkResponse> Api::_ok(const std::optional<Js> &view) { return JsView::wrapN<OkResponse>(view); }

QCoro::Task<std::optional<BookDefaults>> Api::bookDefaults(qint64 tp, qint64 prop)
{
    return ApiReply::childOf<BookDefaults>(
        postForm("Mobile/BookDefaults", {{"tp", QString::number(tp)}, {"prop", QString::number(prop)}}),
        QStringLiteral("Book"));
}

QCoro::Task<QString> Api::maxNumInvoice(qint64 tp, qint64 prop)
{
    return nextNumberOf(
        postForm("Documents/GetMaxNumInvoice", {{"tp", QString::number(tp)}, {"prop", QString::number(prop)}}));
}

// Takes prop before tp, the reverse of maxNumInvoice. Both are qint64, so the compiler won't
// notice swapped arguments.
QCoro::Task<QString> Api::maxNumTakePay(qint64 prop, qint64 tp)
{
    return nextNumberOf(
        postForm("Documents/GetMaxNumTakePay", {{"prop", QString::number(prop)}, {"tp", QString::number(tp)}}));
}

QCoro::Task<std::optional<SaveResponse>> Api::saveInvoice(JsonObjectPtr payload)
{
    return ApiReply::viewOf<SaveResponse>(
        postJson(QStringLiteral("Documents/SaveDataInvoice"), withCappedNotes(std::move(payload))));
}

QCoro::Task<std::optional<SaveResponse>> Api::saveTakePay(JsonObjectPtr payload)
{
    return ApiReply::viewOf<SaveResponse>(
        postJson(QStringLiteral("Documents/SaveDataTakePay"), withCappedNotes(std::move(payload))));
}

QCoro::Task<std::optional<OkResponse>> Api::postTakePay(qint64 voucherId, qint64 tp, QString date)
{
    return ApiReply::viewOf<OkResponse>(
        postForm("Documents/PostTakePay",
                 {{"pid", QString::number(voucherId)}, {"tp", QString::number(tp)}, {"date", date}}));
}

QCoro::Task<std::optional<SaveResponse>> Api::saveStockCount(JsonObjectPtr payload)
{
    return ApiReply::viewOf<SaveResponse>(postJson(QStringLiteral("Mobile/StockCountSave"), std::move(payload)));
}

// The days field is fixed at 90 and is not the caller's to choose.
QCoro::Task<QList<SourceInvoiceRow>> Api::sourceInvoices(qint64 branchId, qint64 accountId)
{
    return ApiReply::listOf<SourceInvoiceRow>(
        postForm("Documents/SourceInvoices",
                 {{"brn", QString::number(branchId)}, {"days", "90"}, {"aid", QString::number(accountId)}}),
        QStringLiteral("Invoices"));
}

QCoro::Task<QList<ReturnLineRow>> Api::returnRows(qint64 invoiceId, qint64 tp)
{
    return ApiReply::namedListOf<ReturnLineRow>(
        postForm("Documents/ReturnRows", {{"iid", QString::number(invoiceId)}, {"tp", QString::number(tp)}}),
        QStringLiteral("Lines"), L::lang());
}
