/*
 * Holds the page's rules that need no widget: the order of the queue, the name of an operation,
 * whether a refusal is about tax, and the edit of a payload. The functions work on their arguments
 * alone, apart from the current language that typeName reads.
 */
#include "ui/pages/shell/PendingOpsState.h"

#include "core/L.h"
#include "net/Json.h"

#include <algorithm>

namespace {

struct TypeKey {
    qint64 tp;
    const char *key;
};

// Documents named by their type, whatever kind queued them.
constexpr TypeKey typeKeys[] = {
    {20, "dash.purchase"}, {21, "dash.retPurchase"}, {22, "tile.sale"}, {23, "dash.retSale"},
    {31, "trn.doc"},       {36, "sr.t36"},           {37, "tile.order"}, {42, "sr.t42"},
    {43, "sr.t43"},
};

}

QList<PendingOp> PendingOpsState::sorted(QList<PendingOp> operations)
{
    // Ids 3, 5, 7 and 2, with 5 and 2 rejected, come out as 5, 2, 7, 3.
    std::stable_sort(operations.begin(), operations.end(), [](const PendingOp &a, const PendingOp &b) {
        if (a.rejected() != b.rejected())
            return a.rejected();
        return a.id > b.id;
    });
    return operations;
}

QString PendingOpsState::typeName(const PendingOp &op)
{
    // These kinds are matched before tp is looked up, so a type number in the table can't rename
    // them. An operation that matches neither shows its raw kind.
    if (op.kind == u"visit")
        return L::t("vis.tVisit");
    if (op.kind == u"customer")
        return L::t("pend.tCustomer");
    if (op.kind == u"stockcount")
        return L::t("jr.pendName");
    if (op.kind == u"takepay")
        return L::t(op.tp == 7 ? "tp.take" : "tp.pay");
    for (const TypeKey &type : typeKeys)
        if (op.tp == type.tp)
            return L::t(type.key);
    return op.kind;
}

bool PendingOpsState::taxReason(const PendingOp &op)
{
    const QString error = op.lastError.value_or(QString());
    // Judged from the error text, in Arabic or in English of any letter case: "Invalid TAX
    // account" counts for an invoice, but not for another kind.
    return op.kind == u"invoice" && !error.isEmpty()
        && (error.contains(QStringLiteral("الضريبة")) || error.toLower().contains(QStringLiteral("tax")));
}

std::optional<QString> PendingOpsState::withTaxAccount(const QString &payloadJson, qint64 account)
{
    try {
        const JsonValue payload = Json::parse(payloadJson.toUtf8());
        if (!payload.isObject())
            return std::nullopt;
        payload.object()->insert(QStringLiteral("GetTax"), JsonValue(account));
        return QString::fromUtf8(Json::encode(payload));
    } catch (const JsonFormatError &) {
        return std::nullopt;
    }
}
