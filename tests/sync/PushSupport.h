/*
 * Queues operations straight into the device's store and finds the copies the fake server made of
 * them. A queue method builds a payload and hands it to enqueue(), whose row id later tells
 * through stored() whether the operation is still on the device. The tag written into the payload
 * finds the server's copies, so a tag must not be reused while the server keeps its records. A
 * session has to be signed in first, because both queueing and queue() take their scope from it.
 */
#pragma once

#include "SyncSupport.h"

#include "data/LocalStore.h"
#include "net/Json.h"
#include "support/JsonBuild.h"

#include <QJsonArray>
#include <QJsonObject>
#include <optional>

namespace sync_test {

using test_support::list;
using test_support::object;

// Operations queued as the data service queues them, and the server's own records of them:
// each operation carries a tag by which the server's copy is found.
class PushFixture : public SyncFixture {
public:
    // Writes the row without going through the data service, so a test that reads the service's
    // pending count has to refresh it first. The scope is fixed at this moment: a later change of
    // user leaves the row with the one who queued it. The returned id is also what a customer's
    // temporary ids are made from.
    qint64 enqueue(const QString &kind, qint64 tp, qint64 prop, const JsonObjectPtr &payload)
    {
        PendingOp op;
        op.scope = AppSession::scope();
        op.kind = kind;
        op.tp = tp;
        op.prop = prop;
        op.payloadJson = QString::fromUtf8(Json::encode(JsonValue(payload)));
        op.descr = kind;
        return test_support::runTask(LocalStore::enqueue(op));
    }

    // The name serves as the tag and is matched whole. Matching a held customer also looks at the
    // phone, so tests of that pass their own number instead of the shared default.
    qint64 queueCustomer(const QString &name, const QString &mobile = QStringLiteral("0500000001"))
    {
        return enqueue("customer", 0, 0,
                       object({{"name", name}, {"phone", ""}, {"mobile", mobile}, {"taxNum", ""},
                               {"address", ""}, {"city", "الرياض"}, {"note", ""}}));
    }

    // A credit sale tagged in its note; `customerOp` names a customer queued on the device.
    qint64 queueSale(const QString &tag, std::optional<qint64> customerOp = std::nullopt, qint64 account = 12001)
    {
        return queueInvoice(22, 12, tag, customerOp, account);
    }

    qint64 queueTransfer(const QString &tag) { return queueInvoice(31, 17, tag, std::nullopt, 0); }

    qint64 queueVoucher(const QString &tag)
    {
        // The tag closes the note, after the dash and " :: ". Numbering changes the text before
        // it, so a search by the note's ending works before and after the number is filled in.
        return enqueue("takepay", 7, 15,
                       object({{"GetTp", 7},
                               {"GetPropID", 15},
                               {"GetPnum", "—"},
                               {"GetPDate", "2026-03-14"},
                               {"GetAcc181", 1101},
                               {"GetNote", QStringLiteral("سند قبض : — :: ") + tag},
                               {"Lines", list({JsonValue(object({{"GetAccount", 12001}, {"GetCredit", 50.0}}))})}}));
    }

    qint64 queueVisit(const QString &tag)
    {
        return enqueue("visit", 0, 0,
                       object({{"aid", 12001}, {"name", "زيارة"}, {"vdate", "2026-03-14 10:00"}, {"state", 1},
                               {"location", "24.7,46.7"}, {"note", tag}}));
    }

    qint64 queueStockCount(const QString &tag)
    {
        return enqueue("stockcount", 0, 0,
                       object({{"Wid", 1}, {"note", tag},
                               {"Lines", list({JsonValue(object({{"Mid", 1}, {"Qty", 3.0}}))})}}));
    }

    // A part added to a service visit, its code the tag.
    qint64 queueVisitPart(const QString &tag)
    {
        // The visit's id goes both into the row's prop and into the payload, and partsCoded()
        // searches that one visit.
        return enqueue("srv", 3, visitId,
                       object({{"id", visitId}, {"code", tag}, {"qty", 1.0}, {"price", 5.0}, {"chargeable", true}}));
    }

    // The ":: " in front anchors the tag at its start as well: asking for "sale-1" does not find a
    // note ending in ":: presale-1".
    QList<QJsonObject> documentsTagged(const QString &tag) { return recordsWhere("Documents", "GetNote", ":: " + tag); }
    QList<QJsonObject> visitsNoted(const QString &tag) { return recordsWhere("Visits", "Note", tag, true); }
    QList<QJsonObject> stockCountsNoted(const QString &tag) { return recordsWhere("StockCounts", "note", tag, true); }
    QList<QJsonObject> customersNamed(const QString &name) { return recordsWhere("Customers", "Name", name, true); }
    QList<QJsonObject> partsCoded(const QString &tag)
    {
        QList<QJsonObject> out;
        for (const auto &v : server.companyOf("demo")->value("ServiceVisits").toArray())
            if (v.toObject().value("VisID").toInteger() == visitId)
                for (const auto &p : v.toObject().value("Parts").toArray())
                    if (p.toObject().value("Code").toString() == tag)
                        out << p.toObject();
        return out;
    }

    // An empty result means the row has left the store, which the tests take as the sign of an
    // operation that is done.
    std::optional<PendingOp> stored(qint64 id) { return test_support::runTask(LocalStore::pendingOp(id)); }
    // Lists the current session's scope only; rows of another user stay out of sight until that
    // user is signed in.
    QList<PendingOp> queue() { return test_support::runTask(LocalStore::pending(AppSession::scope())); }

    // Gives the first request to the path, or -1 when there was none. As -1 is below any real
    // index, an order check needs separate proof that the earlier request took place.
    int pathIndex(const std::string &path)
    {
        const auto all = server.requests();
        for (size_t i = 0; i < all.size(); ++i)
            if (fake::Server::key(all[i].path) == fake::Server::key(path))
                return int(i);
        return -1;
    }

    static constexpr qint64 visitId = 9101;

    // A document of the invoice kind (a sale, a transfer) as the screens build it.
    static JsonObjectPtr invoicePayload(qint64 tp, qint64 prop, const QString &tag, JsonValue aid, JsonValue mid)
    {
        return object({{"GetTp", tp},
                       {"GetPropID", prop},
                       {"GetIID", 0},
                       {"GetINum", "—"},
                       {"GetCSAID", aid},
                       {"GetCSMid", mid},
                       {"GetHowBill", 2},
                       {"GetNote", QStringLiteral("فاتورة : — :: ") + tag},
                       {"MatsLS", list({JsonValue(object({{"GetMID", 1}, {"GetQuant", 2.0}, {"GetPrice", 10.0},
                                                          {"GetCu", 1.0}, {"GetUID", 1}}))})}});
    }

private:
    qint64 queueInvoice(qint64 tp, qint64 prop, const QString &tag, std::optional<qint64> customerOp, qint64 account)
    {
        // A sale to a queued customer carries temporary negative ids derived from that customer's
        // row: row 7 gives the account -1000007 and the text "-2000007" for GetCSMid. The push has
        // to replace both with the server's ids before the sale can go. Without a queued customer,
        // GetCSMid is 501 whatever the account.
        const JsonValue aid = customerOp ? JsonValue(-*customerOp - 1000000) : JsonValue(account);
        const JsonValue mid = customerOp ? JsonValue(QString::number(-*customerOp - 2000000)) : JsonValue(501);
        return enqueue("invoice", tp, prop, invoicePayload(tp, prop, tag, aid, mid));
    }

    // The company's records under the list whose text field ends with (or equals) the text.
    QList<QJsonObject> recordsWhere(const char *listKey, const char *field, const QString &text, bool exact = false)
    {
        QList<QJsonObject> out;
        for (const auto &e : server.companyOf("demo")->value(listKey).toArray()) {
            // A field that is not text reads as an empty string, so it cannot match a tag.
            const QString value = e.toObject().value(field).toString();
            if (exact ? value == text : value.endsWith(text))
                out << e.toObject();
        }
        return out;
    }
};

}
