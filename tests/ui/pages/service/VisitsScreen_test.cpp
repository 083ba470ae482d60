/*
 * Drives the visit page the way a representative would, from filling the form to the request the
 * fake server receives or the operation left in the local queue. The full page shows a log with a
 * form that can be hidden; quick mode starts with a given customer and closes itself after a save.
 * Customer search, location, saving and loading finish later, so the steps are separated by waits.
 * The fixture remembers the chosen customer's name, from which the expected request is built.
 */
#include "core/L.h"
#include "data/Data.h"
#include "data/OrvaneStore.h"
#include "net/EntryAccountRow.h"
#include "support/FakeClock.h"
#include "ui/IcText.h"
#include "ui/KitButton.h"
#include "ui/pages/service/ServiceScreen.h"
#include "ui/pages/service/VisitLogDelegate.h"
#include "ui/pages/service/VisitLogModel.h"
#include "ui/pages/service/VisitLogView.h"
#include "ui/pages/service/VisitsPage.h"
#include "ui/pages/sales/AccountPickerPage.h"
#include "ui/pages/sales/PickRow.h"
#include "ui/widgets.h"

#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QTimeEdit>
#include <algorithm>
#include <gtest/gtest.h>

using test_support::runTask;

namespace {

using Form = QList<std::pair<QString, QString>>;

// Every web address handed to the desktop lands here instead of a browser.
class Browser : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by its name as a string, so renaming the slot would still compile but
    // the links would no longer arrive here.
    Browser() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    // The handler is registered for the whole process and would otherwise outlive this object.
    ~Browser() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

class VisitsScreen : public service_test::ServiceScreen {
protected:
    VisitsPage *page() const { return qobject_cast<VisitsPage *>(top()); }
    // False while the picker or another page is on top, so it can be polled during navigation.
    bool loaded() const { return page() && !page()->state().busy; }
    // Needs the visits page on top. The waits put loaded() first, so that && stops before this is
    // reached with no page.
    VisitLogModel *logModel() const { return page()->log()->logModel(); }
    QStringList keysOf(int row) const { return logModel()->index(row, 0).data(VisitLogModel::KeysRole).toStringList(); }
    // Empty when the label is absent, as in quick mode once a fix has been taken.
    QString locText() const { return find<IcText>("vis.loctext") ? find<IcText>("vis.loctext")->source() : QString(); }

    // Chooses the customer in the account picker as a representative does:
    // searches for its number, then taps its row.
    void chooseCustomer(const QString &number)
    {
        ASSERT_TRUE(tap("vis.cust"));
        ASSERT_TRUE(waitFor("pick.search"));
        ASSERT_TRUE(type("pick.search", number));
        test_support::press(find("pick.search")->window(), Qt::Key_Return);
        PickRow *row = nullptr;
        // The search runs asynchronously, so the row is polled for until the result has narrowed
        // to it.
        ASSERT_TRUE(waitUntil([&] { return (row = rowNumbered(number)) != nullptr; })) << number.toStdString();
        // Read before the click, since choosing the row closes the picker it belongs to.
        customer = row->row().name;
        ASSERT_TRUE(click(row->objectName()));
        // The button showing the name proves that the picker has closed and the form has received
        // the choice.
        ASSERT_TRUE(waitUntil([&] {
            auto *button = find<KitButton>("vis.cust");
            return button && button->text() == customer;
        }));
    }
    // The picker's row of the account with that number, once it is listed alone.
    PickRow *rowNumbered(const QString &number) const
    {
        auto *picker = qobject_cast<AccountPickerPage *>(top());
        // While a search is running, the rows listed may still belong to the previous one.
        if (!picker || picker->state().busy)
            return nullptr;
        const QList<PickRow *> rows = picker->findChildren<PickRow *>();
        // The dash is part of the comparison, so C50 would not match a row that starts with C503.
        return rows.size() == 1 && rows.first()->row().name.startsWith(number + " — ") ? rows.first() : nullptr;
    }

    // Fills the form as a representative does: the customer found in the
    // picker, the time, the type, the location and a note.
    void fillForm(const QString &note, const QString &number = QStringLiteral("C503"))
    {
        // An ASSERT inside a helper returns from that helper alone, so a failure in there does not
        // stop the lines below.
        chooseCustomer(number);
        auto *time = find<QTimeEdit>("vis.time");
        time->setFocus();
        // Typed digits go to the selected section, so hour and minute are selected in turn before
        // typing.
        time->setSelectedSection(QDateTimeEdit::HourSection);
        QTest::keyClicks(time, "09");
        time->setSelectedSection(QDateTimeEdit::MinuteSection);
        QTest::keyClicks(time, "05");
        ASSERT_EQ(time->time().toString(QStringLiteral("HH:mm")), QStringLiteral("09:05"));
        ASSERT_TRUE(pick("vis.typepick", 1));
        ASSERT_TRUE(tap("vis.locbtn"));
        // The fix arrives later; saving before this text appears could send an empty location.
        ASSERT_TRUE(waitUntil([&] { return locText() == "📍 24.713612,46.675296"; }));
        ASSERT_TRUE(typeText("vis.note", note));
    }

    // The visit's fields as the server should receive them.
    Form expectedForm(const QString &note) const
    {
        // The date is the fake clock's and the time is the one typed. State 2 comes from type
        // index 1, and numbers are strings because this is compared with form fields.
        return {{"aid", customerAid()}, {"number", ""},
                {"name", customer},     {"vdate", "2026-02-10 09:05"},
                {"state", "2"},         {"location", "24.713612,46.675296"},
                {"note", note}};
    }
    // The account id of the customer chosen from the list, as the company lists it.
    QString customerAid() const
    {
        // Finds the account by rebuilding the "number — name" text that the picker row showed.
        // With no match the result is empty, and the comparison with the sent form fails.
        for (const EntryAccountRow &account : runTask(Data::entryAccountList(QString(), 3)))
            if (account.no().value_or(QString()) + " — " + account.name().value_or(QString()) == customer)
                return QString::number(account.aid());
        return QString();
    }

    // 16:40 differs from the 09:05 that fillForm types, so a default time cannot pass for a typed
    // one.
    test_support::FakeClock clock{QDateTime(QDate(2026, 2, 10), QTime(16, 40))};
    QString customer;
};

}

TEST_F(VisitsScreen, AVisitLoggedOnlineReachesTheServerWithItsLocationAndJoinsTheLog)
{
    auto opened = open(new VisitsPage);
    ASSERT_TRUE(waitUntil([&] { return loaded() && logModel()->rowCount() == 8; })) << "the demo's visits of February";
    EXPECT_EQ(find("vis.none"), nullptr);
    EXPECT_EQ(find("vis.cust"), nullptr) << "the form starts hidden";

    ASSERT_TRUE(tap("vis.toggle"));
    ASSERT_TRUE(waitFor("vis.cust"));
    EXPECT_EQ(find<KitButton>("vis.toggle")->text(), "Hide the form");
    EXPECT_EQ(find<QTimeEdit>("vis.time")->time(), QTime(16, 40)) << "showing the form takes the time of now";
    fillForm(" paid half ");
    EXPECT_EQ(find<QTimeEdit>("vis.time")->time(), QTime(9, 5));

    ASSERT_TRUE(tap("vis.save"));
    // The request arriving is not enough: the log must also have reloaded and the saving flag
    // dropped before the form and rows are checked.
    ASSERT_TRUE(
        waitUntil([&] { return server.countOf("Mobile/VisitSave") == 1 && loaded() && !page()->state().saving; }));
    EXPECT_EQ(server.requestsTo("Mobile/VisitSave").back().form(), expectedForm(" paid half "));
    EXPECT_TRUE(dialogs().asked().isEmpty()) << "an online save shows nothing";
    EXPECT_EQ(find("vis.cust"), nullptr) << "the form is cleared and hidden";
    EXPECT_EQ(page()->state().location, "");
    EXPECT_EQ(logModel()->rowCount(), 9);
    // A visit the server has accepted comes last, at index 8 of nine; a queued one comes first
    // instead.
    EXPECT_EQ(logModel()->rowAt(8).location(), "24.713612,46.675296");
    EXPECT_TRUE(service_test::queued().isEmpty());

    EXPECT_TRUE(waitUntil([] { return runTask(OrvaneStore::today()).v == 1; })) << "today's visit count";
    const QList<RecentCustomer> recent = runTask(OrvaneStore::recent());
    ASSERT_FALSE(recent.isEmpty());
    EXPECT_EQ(recent.first().picked.name, customer);
    EXPECT_EQ(recent.first().job, "visit");
}

TEST_F(VisitsScreen, AnyCustomerOfALongDirectoryIsFoundInThePickerAndLogged)
{
    // The array is a copy, so it has to be written back to the company after it has grown, and
    // before the page asks for customers.
    QJsonArray customers = server.companyOf("demo")->value("Customers").toArray();
    // Starts after the existing customers and fills up to 400. Index 349 gives number C850 and
    // account id 12350, the values checked at the end.
    for (int i = customers.size(); i < 400; ++i)
        customers.append(QJsonObject{{"Mid", 501 + i}, {"Aid", 12001 + i}, {"No", QStringLiteral("C%1").arg(501 + i)},
                                     {"Name", QStringLiteral("متجر %1").arg(i)}, {"Balance", 0}});
    (*server.companyOf("demo"))["Customers"] = customers;
    auto opened = open(new VisitsPage);
    ASSERT_TRUE(waitUntil([&] { return loaded(); }));
    ASSERT_TRUE(tap("vis.toggle"));
    fillForm("far down the list", QStringLiteral("C850"));
    EXPECT_EQ(customer, "C850 — متجر 349");
    const auto asked = server.requestsTo("Documents/EntryAccountList");
    // Other requests may go to the same path, so it is enough that one of them carries this
    // search.
    EXPECT_TRUE(std::any_of(asked.begin(), asked.end(), [](const fake::Request &request) {
        return request.field("opt") == "3" && request.field("term") == "C850";
    })) << "the search went to the customers of the entry accounts";

    ASSERT_TRUE(tap("vis.save"));
    ASSERT_TRUE(waitUntil([&] { return server.countOf("Mobile/VisitSave") == 1 && loaded(); }));
    EXPECT_EQ(server.requestsTo("Mobile/VisitSave").back().form(), expectedForm("far down the list"));
    EXPECT_EQ(customerAid(), "12350");
}

TEST_F(VisitsScreen, ALeftPickerChangesNothing)
{
    auto opened = open(new VisitsPage);
    ASSERT_TRUE(waitUntil([&] { return loaded(); }));
    ASSERT_TRUE(tap("vis.toggle"));
    ASSERT_TRUE(tap("vis.cust"));
    ASSERT_TRUE(waitFor("pick.close"));
    // Closes the picker without choosing a row; the form must still be open and have no customer.
    ASSERT_TRUE(click("pick.close"));
    ASSERT_TRUE(waitUntil([&] { return page() && find("vis.cust"); }));
    EXPECT_FALSE(page()->state().customer);
    EXPECT_EQ(find<KitButton>("vis.cust")->text(), L::t("vis.pickCust"));
}

TEST_F(VisitsScreen, OfflineTheVisitIsQueuedListedFirstAsPendingAndSentLaterOnce)
{
    auto opened = open(new VisitsPage);
    ASSERT_TRUE(waitUntil([&] { return loaded() && logModel()->rowCount() == 8; }));
    ASSERT_TRUE(tap("vis.toggle"));
    // Filled while online because the customer search asks the server; the save is the step under
    // test offline.
    fillForm("left a catalogue");
    AppSession::setOffline(true);
    // Forgets the requests made so far, so the check that nothing was sent covers the save and
    // what follows it.
    server.clearRequests();
    ASSERT_TRUE(tap("vis.save"));
    EXPECT_TRUE(answered("Done", L::t("svc.queuedSave")));
    ASSERT_TRUE(waitUntil([&] { return loaded() && logModel()->rowCount() == 9; }));
    EXPECT_TRUE(service_test::pathsSent(server).isEmpty());
    // A negative id marks a visit that is still in the queue.
    EXPECT_LT(logModel()->rowAt(0).vid(), 0) << "the queued visit stands first";
    EXPECT_EQ(keysOf(0), QStringList({"vis.pending.0", "vis.loc.0"}));
    EXPECT_EQ(keysOf(1), QStringList({"vis.loc.1"})) << "keys count the pending rows too";

    const QList<PendingOp> ops = service_test::queued();
    ASSERT_EQ(ops.size(), 1);
    EXPECT_EQ(ops[0].kind, "visit");
    EXPECT_TRUE(ops[0].descr.startsWith("Visit: ") && ops[0].descr.contains(customer)) << ops[0].descr.toStdString();

    service_test::pushQueued();
    EXPECT_EQ(server.countOf("Mobile/VisitSave"), 1);
    EXPECT_EQ(server.requestsTo("Mobile/VisitSave").back().form(), expectedForm("left a catalogue"));
    // The page is closed and opened anew so that the log is loaded afresh. The count stays at
    // nine: the sent visit replaces the pending one and is not listed twice.
    widgets::pop(top());
    auto again = open(new VisitsPage);
    ASSERT_TRUE(waitUntil([&] { return loaded() && logModel()->rowCount() == 9; }));
    EXPECT_GT(logModel()->rowAt(8).vid(), 0) << "once sent, it is listed as the server lists it";
    for (int row = 0; row < 9; ++row)
        EXPECT_FALSE(keysOf(row).contains("vis.pending." + QString::number(row)));
}

TEST_F(VisitsScreen, ALocationInTheLogOpensItsMapSearch)
{
    Browser browser;
    auto opened = open(new VisitsPage);
    ASSERT_TRUE(waitUntil([&] { return loaded() && logModel()->rowCount() == 8; }));
    VisitLogView *view = page()->log();
    const QRect entry = view->entryRect(2);
    // Computed from the same row, rectangle and direction as the view's entry, so the clicks land
    // on the parts wherever the layout puts them.
    const VisitLogDelegate::Layout parts =
        VisitLogDelegate::layoutOf(logModel()->rowAt(2), entry, view->layoutDirection());
    ASSERT_FALSE(parts.location.isEmpty());
    // The click beside the location comes first, while an empty list still proves that nothing was
    // opened.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, parts.when.center().toPoint());
    EXPECT_TRUE(browser.opened.isEmpty()) << "only the location line opens the map";
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, parts.location.center().toPoint());
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened[0].toString(QUrl::FullyEncoded), "https://maps.google.com/?q=24.712%2C46.676");
}

TEST_F(VisitsScreen, QuickModeTakesTheLocationAtOnceAndClosesWithASavedText)
{
    const Picked shop{12003, 0, QStringLiteral("Omar Stores"), std::nullopt, std::nullopt, 0};
    const struct {
        bool offline;
        const char *closesWith;
    } cases[] = {{false, "Visit saved"}, {true, "Saved on the device"}};
    // Both rounds run against the same server and store, so the counts after the loop cover the
    // two together.
    for (const auto &c : cases) {
        AppSession::setOffline(c.offline);
        auto opened = open(new VisitsPage(true, shop));
        ASSERT_TRUE(waitFor("vis.locok")) << "the location is taken as the screen opens";
        EXPECT_EQ(find("vis.loctext"), nullptr);
        EXPECT_EQ(find("vis.cust"), nullptr) << "no customer, date or time to choose";
        ASSERT_TRUE(tap("vis.type.2"));
        ASSERT_TRUE(waitUntil([&] { return page()->state().typeIdx == 2 && find("vis.type.2"); }));
        ASSERT_TRUE(typeText("vis.note", "cash"));
        settle();
        savePicture("service", c.offline ? "visitquick-offline" : "visitquick");
        ASSERT_TRUE(tap("vis.save"));
        // The page closes itself after a save, and its result is the text to show.
        ASSERT_TRUE(opened.wait());
        EXPECT_EQ(opened.value().toString(), c.closesWith);
    }
    // One request for two saves: the offline round sent nothing, so the last request belongs to
    // the online one.
    EXPECT_EQ(server.countOf("Mobile/VisitSave"), 1);
    const Form sent = server.requestsTo("Mobile/VisitSave").back().form();
    EXPECT_EQ(sent, Form({{"aid", "12003"},
                          {"number", ""},
                          {"name", "Omar Stores"},
                          {"vdate", "2026-02-10 16:40"},
                          {"state", "3"},
                          {"location", "24.713612,46.675296"},
                          {"note", "cash"}}));
    ASSERT_EQ(service_test::queued().size(), 1);
    // The queued visit counts towards today as well as the one that was sent.
    EXPECT_EQ(runTask(OrvaneStore::today()).v, 2);
}

TEST_F(VisitsScreen, QuickModeWithoutAFixOffersARetryAndSavesWithoutALocation)
{
    // Switched off before the page opens, because quick mode asks for the location at once.
    geo->enabled = false;
    auto opened = open(new VisitsPage(true, Picked{12003, 0, QStringLiteral("Omar Stores"), {}, {}, 0}));
    ASSERT_TRUE(waitUntil([&] { return locText() == "Could not get the location"; }));
    ASSERT_TRUE(waitFor("vis.locretry"));
    geo->enabled = true;
    ASSERT_TRUE(tap("vis.locretry"));
    ASSERT_TRUE(waitFor("vis.locok"));
    // Off again for the second page below; the first keeps the fix it already has.
    geo->enabled = false;
    EXPECT_EQ(page()->state().location, "24.713612,46.675296");

    // Opened on top of the first page, which has not saved, so the request checked below is this
    // page's own.
    auto other = open(new VisitsPage(true, Picked{12004, 0, QStringLiteral("Saeed"), {}, {}, 0}));
    ASSERT_TRUE(waitUntil([&] { return locText() == "Could not get the location"; }));
    ASSERT_TRUE(tap("vis.save"));
    ASSERT_TRUE(other.wait());
    // The field is still sent, but empty: a missing fix does not block the save.
    EXPECT_EQ(server.requestsTo("Mobile/VisitSave").back().field("location"), "");
}

TEST_F(VisitsScreen, AVisitNeedsACustomerTheServerKnows)
{
    // A negative account id belongs to a customer made on the device. The save stops with a
    // warning before anything is sent, and the page stays open.
    auto opened = open(new VisitsPage(true, Picked{-1000007, -2000007, QStringLiteral("New shop"), {}, {}, 0}));
    ASSERT_TRUE(tap("vis.save"));
    EXPECT_TRUE(answered("Warning", L::t("vis.needCust")));
    EXPECT_FALSE(opened.done());

    // The server's own refusal text is shown under "Error", whereas the missing customer above
    // gives a "Warning".
    server.script("Mobile/VisitSave", fake::Answer::refusal("العميل موقوف"));
    auto known = open(new VisitsPage(true, Picked{12003, 0, QStringLiteral("Omar Stores"), {}, {}, 0}));
    ASSERT_TRUE(waitFor("vis.locok"));
    ASSERT_TRUE(typeText("vis.note", "kept"));
    ASSERT_TRUE(tap("vis.save"));
    EXPECT_TRUE(answered("Error", "العميل موقوف"));
    ASSERT_TRUE(waitFor("vis.save"));
    EXPECT_FALSE(known.done()) << "a refused save keeps the screen and what was typed";
    EXPECT_EQ(find<QPlainTextEdit>("vis.note")->toPlainText(), "kept");
}

TEST_F(VisitsScreen, PictureOfTheQuickVisitInArabic)
{
    // Set before the page is built, so that its texts are created in Arabic.
    useLang("ar");
    const Picked shop{12003, 0, QStringLiteral("Omar Stores"), std::nullopt, std::nullopt, 0};
    auto opened = open(new VisitsPage(true, shop));
    ASSERT_TRUE(waitFor("vis.locok"));
    ASSERT_TRUE(tap("vis.type.2"));
    ASSERT_TRUE(waitUntil([&] { return page()->state().typeIdx == 2 && find("vis.type.2"); }));
    ASSERT_TRUE(typeText("vis.note", "نقدًا"));
    settle();
    savePicture("service", "visitquick");
    // Nothing is saved here, so the page has to be closed by hand before waiting for it to end.
    widgets::pop(top());
    ASSERT_TRUE(opened.wait());
}

TEST_F(VisitsScreen, PicturesOfTheVisitLog)
{
    for (const char *lang : {"ar", "en"}) {
        useLang(lang);
        auto opened = open(new VisitsPage);
        ASSERT_TRUE(waitUntil([&] { return loaded() && logModel()->rowCount() >= 8; }));
        ASSERT_TRUE(tap("vis.toggle"));
        fillForm(lang == QStringLiteral("ar") ? "العميل طلب عرض سعر" : "Asked for a quote");
        // Saving offline leaves a pending visit, so the picture shows one at the top of the log.
        AppSession::setOffline(true);
        ASSERT_TRUE(tap("vis.save"));
        ASSERT_TRUE(answerNext());
        ASSERT_TRUE(waitUntil([&] { return loaded() && !page()->state().saving; }));
        // Back online, since choosing the next customer searches on the server again.
        AppSession::setOffline(false);
        // The save has hidden and cleared the form, so it is opened and partly filled again to
        // appear beside the log.
        ASSERT_TRUE(tap("vis.toggle"));
        chooseCustomer(QStringLiteral("C506"));
        ASSERT_TRUE(tap("vis.locbtn"));
        ASSERT_TRUE(waitUntil([&] { return !page()->state().location.isEmpty(); }));
        settle();
        savePicture("service", "visitlog");
        widgets::pop(top());
        ASSERT_TRUE(opened.wait());
        // Empties the queue so that the next language does not start with this round's pending
        // visit.
        runTask(LocalStore::db())->conn().exec(R"(DELETE FROM "PendingOp")");
    }
}

#include "VisitsScreen_test.moc"
