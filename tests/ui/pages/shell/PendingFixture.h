/*
 * Puts operations into the local queue, opens the pending operations page on them and reads back
 * what the page shows and what the fake server received. The queue helpers write straight to
 * LocalStore and return the operation's id, which then ties together the stored record, the shown
 * row and the key of a painted button. A tag placed at the end of a document's note leads from a
 * queued operation to its copy on the server. Tests queue first and then open the page, since
 * openPage() waits for its first load.
 */
#pragma once

#include "data/LocalStore.h"
#include "net/Json.h"
#include "support/JsonBuild.h"
#include "session/AppSession.h"
#include "support/ScreenTest.h"
#include "ui/pages/shell/PendingOpsModel.h"
#include "ui/pages/shell/PendingOpsPage.h"
#include "ui/pages/shell/PendingOpsView.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <optional>

namespace shell_test {

using test_support::list;
using test_support::object;

// The screen tests of the pending operations page: operations queued as the data
// service queues them, each tagged so the server's copy is found, and the page's
// painted cards pressed where the user would press them.
class PendingScreen : public test_support::ScreenTest {
protected:
    // Stores the operation under the signed-in session's scope and returns the new id. Nothing is
    // sent here; that takes a sync or a button on the page.
    qint64 enqueue(const QString &kind, qint64 tp, const JsonObjectPtr &payload, double total = 0,
                   const QString &descr = QString())
    {
        PendingOp op;
        op.scope = AppSession::scope();
        op.kind = kind;
        op.tp = tp;
        // Vouchers (types 7 and 8) use book 15 and the rest book 12, matching the GetPropID
        // written into the payloads below.
        op.prop = tp == 7 || tp == 8 ? 15 : 12;
        op.payloadJson = QString::fromUtf8(Json::encode(JsonValue(payload)));
        op.descr = descr;
        op.total = total;
        return test_support::runTask(LocalStore::enqueue(op));
    }

    // The account and customer ids are parameters so that a sale can point at a customer that is
    // still queued. GetDiscount is the real 0.0 and not an integer, because the tax fix test looks
    // for exactly that text in the request.
    static JsonObjectPtr salePayload(const QString &tag, JsonValue aid = 12001, JsonValue mid = 501)
    {
        return object({{"GetTp", 22},
                       {"GetPropID", 12},
                       {"GetIID", 0},
                       {"GetINum", "—"},
                       {"GetCSAID", aid},
                       {"GetCSMid", mid},
                       {"GetHowBill", 2},
                       {"GetDiscount", 0.0},
                       {"GetNote", QStringLiteral("فاتورة : — :: ") + tag},
                       {"MatsLS", list({JsonValue(object({{"GetMID", 1}, {"GetQuant", 2.0}, {"GetPrice", 10.0},
                                                          {"GetCu", 1.0}, {"GetUID", 1}}))})}});
    }

    qint64 queueSale(const QString &tag, std::optional<qint64> customerOp = std::nullopt)
    {
        // A queued customer has no server ids yet, so the sale carries temporary negative ones
        // derived from the operation's id. For operation 5 these are the number -1000005 as
        // account and the text "-2000005" as customer.
        if (customerOp)
            return enqueue("invoice", 22,
                           salePayload(tag, -*customerOp - 1000000, QString::number(-*customerOp - 2000000)), 20,
                           tag);
        return enqueue("invoice", 22, salePayload(tag), 20, tag);
    }

    qint64 queueVoucher(qint64 tp, const QString &tag)
    {
        return enqueue("takepay", tp,
                       object({{"GetTp", tp},
                               {"GetPropID", 15},
                               {"GetPnum", "—"},
                               {"GetPDate", "2026-03-14"},
                               {"GetAcc181", 1101},
                               {"GetNote", QStringLiteral("سند : — :: ") + tag},
                               {"Lines", list({JsonValue(object({{"GetAccount", 12001}, {"GetCredit", 50.0}}))})}}),
                       50, tag);
    }

    qint64 queueCustomer(const QString &name, const QString &mobile = QStringLiteral("0500000001"))
    {
        return enqueue("customer", 0,
                       object({{"name", name}, {"phone", ""}, {"mobile", mobile}, {"taxNum", ""}, {"address", ""},
                               {"city", "الرياض"}, {"note", ""}}),
                       0, QStringLiteral("New customer: ") + name);
    }

    // Marks an operation as the server's refusal would leave it.
    void refuse(qint64 id, std::optional<QString> error, qint64 attempts = 1)
    {
        // If the id is unknown, the assertion records a failure and leaves this helper, but the
        // calling test goes on.
        std::optional<PendingOp> op = test_support::runTask(LocalStore::pendingOp(id));
        ASSERT_TRUE(op);
        op->attempts = attempts;
        op->lastError = std::move(error);
        test_support::runTask(LocalStore::updateOp(*op));
    }

    std::optional<PendingOp> stored(qint64 id) { return test_support::runTask(LocalStore::pendingOp(id)); }

    // Opens the page and waits for its first load.
    PendingOpsPage *openPage()
    {
        auto *page = new PendingOpsPage;
        opened.emplace(open(page));
        // The operations stay unset until the first load is done, which tells "not loaded yet"
        // from a loaded but empty queue.
        EXPECT_TRUE(waitUntil([page] { return page->state().operations.has_value(); }));
        settle();
        return page;
    }

    PendingOpsView *view() const { return find<PendingOpsView>(QStringLiteral("pend.list")); }

    // Ids in the order of the rows. Without a list, as on an empty queue, the result is empty
    // rather than a failure.
    QList<qint64> shownIds() const
    {
        QList<qint64> ids;
        const PendingOpsView *list = view();
        for (int row = 0; list && row < list->operations()->rowCount(); ++row)
            ids << list->operations()->operation(row).id;
        return ids;
    }

    // Presses the painted control of the key ("pend.del.7"), scrolled into view first.
    bool press(const QString &key) const
    {
        PendingOpsView *list = view();
        if (!list)
            return false;
        // The operation's id is the last part of the key, so "pend.del.7" looks up the row of
        // operation 7.
        const int row = list->operations()->rowOf(key.section(u'.', -1).toLongLong());
        if (row < 0)
            return false;
        // The control's rectangle depends on the scroll position, so scrolling and settling come
        // before it is read. An empty rectangle means that the card does not offer this control,
        // and press() then returns false.
        list->scrollTo(list->operations()->index(row), QAbstractItemView::PositionAtTop);
        settle();
        const QRect place = list->rectOf(key);
        if (place.isEmpty())
            return false;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
        return true;
    }

    bool waitForDialog(int waiting = 1) const
    {
        // Waits for exactly this number of open dialogs, so a surplus one also makes the wait
        // fail.
        return waitUntil([&] { return dialogs().waiting() == waiting; });
    }

    QList<QJsonObject> documentsTagged(const QString &tag)
    {
        // The separator is part of the match, so the tag has to be the whole end of the note:
        // "sale" does not find "held-sale".
        QList<QJsonObject> out;
        for (const auto &d : server.companyOf("demo")->value("Documents").toArray())
            if (d.toObject().value("GetNote").toString().endsWith(":: " + tag))
                out << d.toObject();
        return out;
    }

    QList<QJsonObject> customersNamed(const QString &name)
    {
        QList<QJsonObject> out;
        for (const auto &c : server.companyOf("demo")->value("Customers").toArray())
            if (c.toObject().value("Name").toString() == name)
                out << c.toObject();
        return out;
    }

    // The result of the page opened last; waiting on it after a pop confirms that the page is
    // gone.
    std::optional<test_support::Pending<QVariant>> opened;
};

}
