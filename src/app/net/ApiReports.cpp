/*
 * Fetches report lists, printed pages and server resources, and asks the server to send invoices
 * or texts on. JSON replies go through ApiReply or _parse, printed pages come back as text, and
 * serverResource returns the raw response. serverResource is the only Api method here that awaits
 * in its own body; the others pass the pending request to a helper or return its task.
 */
#include "net/Api.h"

#include "core/SafeText.h"
#include "net/ApiReply.h"
#include "net/HttpStatusError.h"
#include "net/PrintReportsInfo.h"
#include "net/RawResponse.h"
#include "net/WaSendResponse.h"
#include "net/ServerRefusal.h"
#include "net/UrlOrigin.h"

// Requests are built outside the coroutines: braced lists of literals in a coroutine frame
// trip the compiler.
namespace {

// A picture of a printed page that takes longer holds the print host's load past its own deadline.
constexpr std::chrono::seconds resourceTimeout{30};

// Body shared by waSendInvoice and tgSendInvoice, which differ only in the path they post to.
JsonObjectPtr invoiceHandOff(qint64 documentId, qint64 tp, qint64 prop)
{
    return Js::build({{"iid", documentId}, {"tp", tp}, {"prop", prop}, {"to", ""}}).map();
}

QCoro::Task<PrintReportsInfo> ledgerDesignsOf(QCoro::Task<RawResponse> request)
{
    const RawResponse reply = co_await std::move(request);
    co_return PrintReportsInfo::ofReportList(Api::_parse(reply, QStringLiteral("Reports/List")));
}

// The status decides the outcome: 204 returns the body text, while 302 or 500 throws
// HttpStatusError with the trimmed body.
QCoro::Task<QString> htmlOf(QCoro::Task<RawResponse> request)
{
    const RawResponse reply = co_await std::move(request);
    if (reply.status < 200 || reply.status > 299)
        throw HttpStatusError(reply.status, Api::_trim(reply.text()));
    co_return reply.text();
}

}

QCoro::Task<std::optional<PrintReportsInfo>> Api::printReports(qint64 tp, qint64 prop)
{
    const FormFields fields{{"tp", QString::number(tp)}, {"prop", QString::number(prop)}};
    return ApiReply::viewOf<PrintReportsInfo>(postForm(QStringLiteral("Mobile/PrintReports"), fields));
}

QCoro::Task<PrintReportsInfo> Api::queryReports()
{
    // Percent-encoding yields plain ASCII bytes, so fromLatin1 loses nothing; these letters come
    // through unchanged.
    const QString code = QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("LEDGER")));
    // A JSON reply is expected, so a login page in its place is a lost session.
    return ledgerDesignsOf(_send(QStringLiteral("GET"), "Reports/List?rtcode=" + code + "&tp=0&prop=0", std::nullopt,
                                 std::nullopt, std::nullopt, true));
}

QCoro::Task<QString> Api::printHtml(qint64 reportId, qint64 documentId, qint64 tp)
{
    // Report 5, document 120 and tp 2 give Reports/Print?rid=5&iid=120&tp=2&direct=1.
    return _getText(QStringLiteral("Reports/Print?rid=%1&iid=%2&tp=%3&direct=1").arg(reportId).arg(documentId).arg(tp));
}

QCoro::Task<QString> Api::printQueryHtml(qint64 reportId, QString payload)
{
    // The form is encoded by hand because the reply is wanted as text, while postForm's task
    // yields a Js.
    const QByteArray body = _form({{"rid", QString::number(reportId)}, {"payload", payload}}).toUtf8();
    return htmlOf(_send(QStringLiteral("POST"), QStringLiteral("Reports/PrintQuery"), ApiReply::formType(), body));
}

QCoro::Task<RawResponse> Api::serverResource(QUrl url)
{
    const QString base = baseUrl();
    // Must come before _prepare and _exchange, so that an address of another origin is refused
    // with no request made.
    if (!UrlOrigin::same(url, QUrl(base)))
        throw ServerRefusal(QStringLiteral("not an address of the company server"));
    _prepare(base);
    SafeText::addHost(url.host());
    // The status isn't checked in this method, so the caller must look at it before using the
    // body.
    const RawResponse reply = co_await _exchange(QStringLiteral("GET"), url, std::nullopt, std::nullopt,
                                                 resourceTimeout, IoTransport::Delivery::Resendable);
    co_return reply;
}

QCoro::Task<std::optional<WaSendResponse>> Api::waSendText(QString to, QString text)
{
    return ApiReply::viewOf<WaSendResponse>(
        postJson(QStringLiteral("Accounts/WaSendText"), Js::build({{"to", to}, {"text", text}}).map()));
}

QCoro::Task<std::optional<WaSendResponse>> Api::waSendInvoice(qint64 documentId, qint64 tp, qint64 prop)
{
    return ApiReply::viewOf<WaSendResponse>(
        postJson(QStringLiteral("Documents/WaSendInvoice"), invoiceHandOff(documentId, tp, prop)));
}

QCoro::Task<std::optional<WaSendResponse>> Api::tgSendInvoice(qint64 documentId, qint64 tp, qint64 prop)
{
    return ApiReply::viewOf<WaSendResponse>(
        postJson(QStringLiteral("Documents/TgSendInvoice"), invoiceHandOff(documentId, tp, prop)));
}
