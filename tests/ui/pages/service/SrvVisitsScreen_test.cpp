/*
 * Checks the list of service visits at two levels. Rows parsed from JSON go straight to the
 * functions that build their texts and colours, with no page involved; the fixture tests open the
 * real page against a fake server and find its parts by object name. Loading is asynchronous, so
 * these tests wait for a row, a dialog or the end of loading before they look at the result.
 */
#include "core/L.h"
#include "session/AppSession.h"
#include "ui/IcText.h"
#include "ui/PageHeader.h"
#include "ui/StatusChip.h"
#include "ui/pages/service/ServiceScreen.h"
#include "ui/pages/service/SrvVisitPage.h"
#include "ui/pages/service/SrvVisitsPage.h"
#include "ui/pages/service/service_ui.h"
#include "ui/widgets.h"
#include "ui_kit/CoatCard.h"
#include "ui_kit/PicColors.h"

#include <gtest/gtest.h>

namespace {

class SrvVisitsScreen : public service_test::ServiceScreen {
protected:
    QStringList rowTexts(qint64 id) const
    {
        // Stays empty when no card has that id, so a comparison fails instead of following a null
        // pointer.
        QStringList texts;
        if (auto *card = find<CoatCard>("srv.row." + QString::number(id)))
            for (IcText *text : card->findChildren<IcText *>())
                texts << text->source();
        return texts;
    }
    SrvVisitsPage *list() const { return qobject_cast<SrvVisitsPage *>(top()); }
    // Also false while another page is on top, so it can be polled while a visit is opened and
    // closed.
    bool settled() const { return list() && !list()->state().loading; }
};

}

TEST(SrvVisitRows, TextsOfARow)
{
    // Blank parts drop out together with their separator: a site of one space and an empty device
    // give an empty place line. The title keeps its dash even when both sides are empty.
    const struct {
        const char *row;
        const char *title, *place, *plan;
    } cases[] = {
        {R"({"VisNo":"SV-1","CustName":"Omar","SiteName":"North","DevName":"Fridge","PlanDate":"2026-02-10",
             "PlanWindow":"09:00-11:00","TypeText":"Repair"})",
         "SV-1 — Omar", "North  ·  Fridge", "2026-02-10  ·  09:00-11:00  ·  Repair"},
        {R"({"CustName":"Omar","SiteName":" ","DevName":"","TypeText":"Repair"})", " — Omar", "", "Repair"},
        {R"({})", " — ", "", ""},
    };
    for (const auto &c : cases) {
        const SrvVisitRow row(Js::parse(QByteArray(c.row)));
        EXPECT_EQ(SrvVisitsPageState::titleLine(row), QString::fromUtf8(c.title)) << c.row;
        EXPECT_EQ(SrvVisitsPageState::placeLine(row), QString::fromUtf8(c.place)) << c.row;
        EXPECT_EQ(SrvVisitsPageState::planLine(row), QString::fromUtf8(c.plan)) << c.row;
    }
}

TEST(SrvVisitRows, StatusColoursByCategory)
{
    // Statuses 2, 3, 5 and 6 have a category of their own; the others tried here, -1 included,
    // fall back to 7.
    const struct {
        qint64 status;
        int category;
    } cases[] = {{2, 1}, {3, 8}, {5, 9}, {6, 3}, {0, 7}, {1, 7}, {4, 7}, {-1, 7}};
    for (const auto &c : cases) {
        EXPECT_EQ(service_ui::srvStatusCategory(c.status), c.category) << c.status;
        EXPECT_EQ(service_ui::srvStatusColor(c.status), PicColors::of(c.category)) << c.status;
    }
}

TEST_F(SrvVisitsScreen, ListsTheVisitsAndReloadsWhenAVisitCloses)
{
    auto opened = open(new SrvVisitsPage);
    ASSERT_TRUE(waitFor("srv.row.9103"));
    EXPECT_EQ(rowTexts(9101),
              QStringList({"SV-9101 — سوبرماركت محمد العتيبي", "الفرع الرئيسي - حي النخيل  ·  ثلاجة عرض",
                           "2026-02-10  ·  09:00-11:00  ·  صيانة دورية"}));
    EXPECT_EQ(find<StatusChip>("srv.rowstatus.9102")->text(), "قيد التنفيذ") << "the server's own status text";
    EXPECT_EQ(find("srv.none"), nullptr);
    settle();
    savePicture("service", "visits");

    // Counted before the visit is opened, so the check after "back" measures the reload alone: one
    // request more than this.
    const int fetches = server.countOf("Service/MyVisits");
    ASSERT_TRUE(tap("srv.row.9102"));
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<SrvVisitPage *>(top()) != nullptr; }));
    EXPECT_EQ(top()->findChild<PageHeader *>()->title(), "Visit card — SV-9102");
    ASSERT_TRUE(tap("back"));
    ASSERT_TRUE(waitUntil([&] { return settled() && server.countOf("Service/MyVisits") == fetches + 1; }));
    EXPECT_TRUE(waitFor("srv.row.9102"));
}

TEST_F(SrvVisitsScreen, TheEmptyNoteShowsOnlyAfterAFetchSucceeded)
{
    // Set before the page opens, so that its very first fetch fails.
    AppSession::setOffline(true);
    auto opened = open(new SrvVisitsPage);
    ASSERT_TRUE(answerNext());
    EXPECT_EQ(dialogs().asked().last().title, "Warning");
    EXPECT_TRUE(lastAsked().contains(L::t("srv.title"))) << lastAsked().toStdString();
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_EQ(find("srv.none"), nullptr) << "nothing fetched yet is not an empty list";

    AppSession::setOffline(false);
    // A successful answer with no rows, unlike the failed fetch above, is what brings up the empty
    // note.
    server.script("Service/MyVisits", fake::Answer::json(R"({"ok":true,"Rows":[]})"));
    ASSERT_TRUE(tap("srv.refresh"));
    ASSERT_TRUE(waitFor("srv.none"));
    EXPECT_EQ(find<IcText>("srv.none")->source(), "No service visits");
}

TEST_F(SrvVisitsScreen, ALostSessionIsShownLikeAnyFailureAndTheListStays)
{
    server.dropSessions();
    // With the sessions gone, a refused login keeps the page from getting a new one, so its fetch
    // has to fail.
    server.script("Mobile/Login", fake::Answer::refusal("انتهت الجلسة"), 5);
    auto opened = open(new SrvVisitsPage);
    ASSERT_TRUE(answerNext());
    EXPECT_EQ(dialogs().asked().last().title, "Warning");
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_NE(list(), nullptr) << "no return to the login page from this list";
    EXPECT_FALSE(opened.done());
}

TEST_F(SrvVisitsScreen, PictureInArabic)
{
    useLang("ar");
    auto opened = open(new SrvVisitsPage);
    ASSERT_TRUE(waitFor("srv.row.9103"));
    settle();
    savePicture("service", "visits");
}
