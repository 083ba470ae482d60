/*
 * Runs the serial report, reads the serial dashboard and saves changes to a serial card. The two
 * lists go through rowsOrRefusal and throw when the server refuses, while serialSave returns the
 * response for the caller to judge. Its flags and amounts are first turned into text by flag and
 * invariant, as form fields carry strings.
 */
#include "net/Api.h"

#include "net/ApiReply.h"
#include "net/OkResponse.h"
#include "net/SerialDashRow.h"
#include "net/SerialReportRow.h"

#include <cmath>

// Requests are built outside the coroutines: braced lists of literals in a coroutine frame
// trip the compiler.
namespace {

QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// A missing reply or one not marked ok throws ServerRefusal, so a failure can't pass for an empty
// list.
template <typename Model>
QCoro::Task<QList<Model>> rowsOrRefusal(QCoro::Task<std::optional<Js>> request)
{
    const auto reply = co_await std::move(request);
    co_return JsView::wrapAll<Model>(ApiReply::okOrRefuse(reply).list(u"Rows"));
}

}

QCoro::Task<QList<SerialReportRow>> Api::serialReportRun(QString from, QString to, QString serial,
                                                         QList<qint64> typeCodes)
{
    // An empty typeCodes still sends Types, as an empty list.
    auto types = JsonList::create();
    for (const qint64 code : typeCodes)
        types->push_back(code);
    const Js request = Js::build({{"Year", 0},
                                  {"Branch", 0},
                                  {"Curr", 0},
                                  {"Stock", 0},
                                  {"Mid", 0},
                                  {"Serial", serial},
                                  {"From", from},
                                  {"To", to},
                                  {"HideZero", false},
                                  {"MergeSerial", false},
                                  {"Types", types}});
    return rowsOrRefusal<SerialReportRow>(postJson(QStringLiteral("Items/SerialReportRun"), request.map()));
}

QCoro::Task<QList<SerialDashRow>> Api::serialDash(qint64 warehouseId)
{
    const FormFields fields{{"wid", QString::number(warehouseId)}, {"tp", "0"}};
    return rowsOrRefusal<SerialDashRow>(postForm(QStringLiteral("Mobile/SerialDash"), fields));
}

// The values go out whether or not their change flags are set: blocked, hide and price travel
// along with changeBlocked, changeHide and changePrice. The bool parameters come in another order
// than the fields, and the compiler won't notice a swap, so check the order at each call.
QCoro::Task<std::optional<OkResponse>> Api::serialSave(qint64 id, QString serial, qint64 orderId, bool blocked,
                                                       bool changeBlocked, bool changeHide, double cost, double price,
                                                       bool changePrice, bool hide, qint64 location)
{
    const FormFields fields{{"id", QString::number(id)},
                            {"serial", serial},
                            {"oid", QString::number(orderId)},
                            // The card is reserved against a sales order.
                            {"oType", "37"},
                            {"changeBlocked", flag(changeBlocked)},
                            {"blocked", flag(blocked)},
                            {"changeHide", flag(changeHide)},
                            {"hide", flag(hide)},
                            {"changePrice", flag(changePrice)},
                            {"cost", invariant(cost)},
                            {"price", invariant(price)},
                            {"loc", QString::number(location)}};
    return ApiReply::viewOf<OkResponse>(postForm(QStringLiteral("Mobile/SerialSave"), fields));
}

// Whole numbers are written without decimals or exponent and the rest go to realText: 12.0 gives
// "12", -0.0 gives "0" without a sign, and 2.5 is left to realText.
QString Api::invariant(double value)
{
    // Infinity equals its own truncation, so without isfinite it would take the whole-number
    // branch.
    if (std::isfinite(value) && value == std::trunc(value))
        return value == 0 ? QStringLiteral("0") : QString::number(value, 'f', 0);
    return Json::realText(value);
}
