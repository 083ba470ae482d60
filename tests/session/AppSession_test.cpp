/*
 * Signs in with hand-written replies and checks what the session then answers about permissions,
 * branches, scope, offline state and the start of the financial year. yesAnswers puts every
 * question in kQuestions to the current session, and flipped keeps those that differ from
 * kOpenByDefault, so a permission bit is tested by what it changes. The session is shared static
 * state that the fixture's signIn sets, so the sign-in has to come before the checks. A last test
 * covers the shortening of version numbers.
 */
#include "session/AppSession.h"
#include "net/BranchItem.h"
#include "net/Js.h"
#include "net/LoginResponse.h"
#include "net/MenuInfo.h"
#include "net/UserInfo.h"
#include "session/UpdateService.h"

#include "support/FakeClock.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using test_support::FakeClock;
using test_support::TempDataDir;

namespace {

struct Question {
    const char *name;
    bool (*ask)();
};

// yesAnswers, flipped and allBut walk this table, so a question without a row here escapes their
// comparisons. Names must match the sets below letter for letter.
const Question kQuestions[] = {
    {"canSale", &AppSession::canSale},
    {"canSaleRet", &AppSession::canSaleRet},
    {"canTake", &AppSession::canTake},
    {"canPay", &AppSession::canPay},
    {"canOrder", &AppSession::canOrder},
    {"canTransfer", &AppSession::canTransfer},
    {"canStock", &AppSession::canStock},
    {"canLedger", &AppSession::canLedger},
    {"canCustomers", &AppSession::canCustomers},
    {"canDaily", &AppSession::canDaily},
    {"canReports", &AppSession::canReports},
    {"showItemSearch", &AppSession::showItemSearch},
    {"showAccountSearch", &AppSession::showAccountSearch},
    {"showLineDiscount", &AppSession::showLineDiscount},
    {"showLineTotal", &AppSession::showLineTotal},
    {"hideNoBalance", &AppSession::hideNoBalance},
    {"blockOverBalance", &AppSession::blockOverBalance},
    {"entryWithoutClient", &AppSession::entryWithoutClient},
    {"canChangePrice", &AppSession::canChangePrice},
    {"canMakeOrder", &AppSession::canMakeOrder},
    {"showMatCode", &AppSession::showMatCode},
    {"canAddCustomer", &AppSession::canAddCustomer},
    {"canPrintLedgerInvoice", &AppSession::canPrintLedgerInvoice},
    {"collectOldestFirst", &AppSession::collectOldestFirst},
};

// The questions that answer yes without any permission data.
const std::set<std::string> kOpenByDefault = {
    "canSale", "canSaleRet", "canTake", "canPay", "canOrder", "canTransfer", "canStock", "canLedger",
    "canCustomers", "canDaily", "canReports", "showItemSearch", "showAccountSearch", "showLineDiscount",
    "showLineTotal", "showMatCode"};

const std::set<std::string> kModules = {"canSale", "canSaleRet", "canTake", "canPay", "canOrder",
                                        "canTransfer", "canStock", "canLedger", "canCustomers"};

std::set<std::string> yesAnswers()
{
    std::set<std::string> yes;
    for (const Question &q : kQuestions) {
        if (q.ask())
            yes.insert(q.name);
    }
    return yes;
}

// The questions whose answer differs from the answer without permission data.
std::set<std::string> flipped()
{
    std::set<std::string> changed;
    const std::set<std::string> yes = yesAnswers();
    for (const Question &q : kQuestions) {
        // Each count is 0 or 1, so they differ when a name is in just one set: canSale turned off
        // gives 0 against 1, hideNoBalance turned on gives 1 against 0.
        if (yes.count(q.name) != kOpenByDefault.count(q.name))
            changed.insert(q.name);
    }
    return changed;
}

std::set<std::string> allBut(const std::set<std::string> &left)
{
    std::set<std::string> rest;
    for (const Question &q : kQuestions) {
        if (!left.count(q.name))
            rest.insert(q.name);
    }
    return rest;
}

class AppSessionTest : public ::testing::Test {
protected:
    // perms and user are JSON texts put in as they are. extra lands right after the user value, so
    // it must begin with a comma to add another key.
    void signIn(const QString &perms, const QString &user = "{}", const QString &extra = "")
    {
        const QString text = QStringLiteral(R"({"ok":true,"Perms":%1,"User":%2%3})").arg(perms, user, extra);
        AppSession::signIn(LoginResponse(Js::parse(text.toUtf8())), "Acme", "Sam", false);
    }
    TempDataDir dir;
};

TEST_F(AppSessionTest, WithoutASessionEveryModuleIsOpenAndNothingGranted)
{
    EXPECT_FALSE(AppSession::hasSession());
    EXPECT_EQ(yesAnswers(), kOpenByDefault);
    EXPECT_EQ(AppSession::user().uid(), 0);
    EXPECT_TRUE(AppSession::branches().isEmpty());
    EXPECT_TRUE(AppSession::menu().sale().isEmpty());
    EXPECT_FALSE(AppSession::onlineOnly());
}

// Signs in as an ordinary user with one bit at a time. Some bits close an open question, as Opt5
// bit 5 does canSale; others grant one, as Opt5 bit 22 does canChangePrice. An empty set means the
// bit must change nothing.
TEST_F(AppSessionTest, EachBitChangesExactlyTheQuestionsItNames)
{
    const struct {
        const char *set;
        int bit;
        std::set<std::string> changes;
    } cases[] = {
        {"Opt5", 0, {"collectOldestFirst"}},
        {"Opt5", 1, {"entryWithoutClient"}},
        {"Opt5", 2, {"showItemSearch"}},
        {"Opt5", 3, {"showAccountSearch"}},
        {"Opt5", 4, {}},
        {"Opt5", 5, {"canSale"}},
        {"Opt5", 6, {"canSaleRet"}},
        {"Opt5", 7, {"canTake"}},
        {"Opt5", 8, {"canPay"}},
        {"Opt5", 9, {"canOrder"}},
        {"Opt5", 10, {"canTransfer"}},
        {"Opt5", 12, {"canStock"}},
        {"Opt5", 14, {"canLedger"}},
        {"Opt5", 15, {"canDaily"}},
        {"Opt5", 17, {"canReports"}},
        {"Opt5", 22, {"canChangePrice"}},
        {"Opt5", 23, {"canMakeOrder"}},
        {"Opt5", 27, {"showLineDiscount"}},
        {"Opt5", 28, {"showLineTotal"}},
        {"Opt5", 29, {"hideNoBalance"}},
        {"Opt5", 30, {"blockOverBalance"}},
        {"Opt3", 0, {}},
        {"Opt3", 1, kModules},
        {"Opt3", 3, {"canLedger", "canCustomers"}},
        {"Opt3", 4, {"canTake", "canPay", "canTransfer"}},
        {"Opt3", 5, {"canStock"}},
        {"Opt3", 6, {"canSale", "canSaleRet", "canTransfer"}},
        {"Opt3", 10, {"canOrder"}},
        {"Opt2", 9, {"showMatCode"}},
        {"Opt2", 8, {}},
        {"Opt6", 12, {"canAddCustomer"}},
        {"Opt6", 19, {"canPrintLedgerInvoice"}},
    };
    for (const auto &c : cases) {
        // The bit is sent as a decimal value: Opt3 bit 6 becomes 64.
        signIn(QStringLiteral(R"({"%1":%2})").arg(c.set).arg(qint64(1) << c.bit));
        EXPECT_EQ(flipped(), c.changes) << c.set << " bit " << c.bit;
    }
}

// Opt3 is 2, bit 1 alone, which closes the modules even for an administrator. Opt5 has bits 0 to
// 30 set, yet the other questions it would close stay open, and canAddCustomer is granted with no
// Opt6 at all.
TEST_F(AppSessionTest, AdministratorPassesHiddenAndGrantedButNotModules)
{
    signIn(R"({"Opt3":2,"Opt5":2147483647,"Opt2":512})", R"({"IsAdmin":true})");
    std::set<std::string> expected = allBut(kModules);
    // Bits 29 and 30 are set, but these two limit the user, so an administrator gets no.
    expected.erase("hideNoBalance");
    expected.erase("blockOverBalance");
    EXPECT_EQ(yesAnswers(), expected);
}

// IsMain sits in the permissions, not in the user object, and outweighs the module bits of Opt3.
// Grants need no bits either, except collectOldestFirst, which follows Opt5 bit 0 even here.
TEST_F(AppSessionTest, MainUserSeesEveryModuleAndIsGrantedAllButOldestFirst)
{
    signIn(R"({"IsMain":true,"Opt3":2147483647,"Opt5":0,"Opt2":512})");
    EXPECT_EQ(yesAnswers(), allBut({"hideNoBalance", "blockOverBalance", "collectOldestFirst"}));
    signIn(R"({"IsMain":true,"Opt5":1})");
    EXPECT_TRUE(AppSession::collectOldestFirst());
}

// With bits 0 to 30 set, open questions close and grants turn on. canCustomers stays open because
// the bits that close it are in Opt3, which this reply leaves out.
TEST_F(AppSessionTest, PlainUserWithEveryBitSet)
{
    signIn(R"({"Opt5":2147483647,"Opt6":2147483647,"Opt2":2147483647})");
    EXPECT_EQ(yesAnswers(),
              (std::set<std::string>{"canCustomers", "hideNoBalance", "blockOverBalance", "entryWithoutClient",
                                     "canChangePrice", "canMakeOrder", "canAddCustomer", "canPrintLedgerInvoice",
                                     "collectOldestFirst"}));
}

TEST_F(AppSessionTest, StateChangesAndScope)
{
    EXPECT_EQ(AppSession::scopeOf("ACME", "Sam"), AppSession::scopeOf("acme", "sam"));
    EXPECT_EQ(AppSession::scopeOf("Acme", "Sam"), "acme:sam");
    signIn("{}", R"({"WorkMode":1})");
    EXPECT_TRUE(AppSession::hasSession());
    EXPECT_TRUE(AppSession::onlineOnly());
    EXPECT_FALSE(AppSession::offline());
    EXPECT_EQ(AppSession::scope(), "acme:sam");
    AppSession::setOffline(true);
    EXPECT_TRUE(AppSession::offline());
    AppSession::signOut();
    EXPECT_FALSE(AppSession::current());
    EXPECT_FALSE(AppSession::offline());
    EXPECT_FALSE(AppSession::onlineOnly());
    EXPECT_EQ(AppSession::scope(), "acme:sam"); // kept until the next sign-in

    // A refused reply leaves no session, yet the scope and the offline flag are still taken from
    // the arguments.
    AppSession::signIn(LoginResponse(Js::parse(R"({"ok":false})")), "X", "Y", true);
    EXPECT_FALSE(AppSession::hasSession());
    EXPECT_TRUE(AppSession::offline());
    EXPECT_EQ(AppSession::scope(), "x:y");
}

TEST_F(AppSessionTest, BranchesAndStore)
{
    // Ids come as text and as a number, one is missing and is later found under 0, and 3 appears
    // twice to show that the first entry wins.
    const QString branches = R"(,"Branches":[{"Id":"3","Name":"North"},{"Id":" 4","Name":"Padded"},
        {"Name":"NoId"},{"Id":7,"Name":"Seven"},{"Id":"3","Name":"Again"}])";
    signIn("{}", R"({"BranchId":3,"StockId":"9"})", branches);
    EXPECT_EQ(AppSession::branchNameOf(3), "North");
    EXPECT_EQ(AppSession::branchNameOf(7), "Seven");
    EXPECT_EQ(AppSession::branchNameOf(0), "NoId");
    EXPECT_EQ(AppSession::branchNameOf(4), ""); // ids are not trimmed
    EXPECT_EQ(AppSession::branchNameOf(5), "");
    // The user's own branch 3 replaces the 7 asked for; below, a branch of 0 or an administrator
    // leaves the 7 as it is.
    EXPECT_EQ(AppSession::clampBranch(7), 3);
    EXPECT_EQ(AppSession::userStockId(), 9);
    signIn("{}", R"({"BranchId":0})");
    EXPECT_EQ(AppSession::clampBranch(7), 7);
    signIn("{}", R"({"BranchId":3,"IsAdmin":1})");
    EXPECT_EQ(AppSession::clampBranch(7), 7);
}

TEST_F(AppSessionTest, FinancialYearStart)
{
    // Fixes today, because a missing or unreadable start falls back to 1 January of the clock's
    // year, here 2026.
    FakeClock clock(QDateTime(QDate(2026, 3, 14), QTime(9, 30)));
    EXPECT_EQ(AppSession::yearStart(), QDate(2026, 1, 1));
    const struct {
        // The JSON text of the Year value. Outer spaces, a time part and a lower-case key are
        // accepted; an empty, null or day-first date, or a Year that is not an object, gives the
        // fallback.
        const char *year;
        QDate expected;
    } cases[] = {
        {R"({"Start":" 2025-04-01T00:00:00 "})", QDate(2025, 4, 1)},
        {R"({"start":"2024-07-01"})", QDate(2024, 7, 1)},
        {R"({"Start":""})", QDate(2026, 1, 1)},
        {R"({"Start":"01/04/2025"})", QDate(2026, 1, 1)},
        {R"({"Start":null})", QDate(2026, 1, 1)},
        {R"("2025")", QDate(2026, 1, 1)},
    };
    for (const auto &c : cases) {
        signIn("{}", "{}", QStringLiteral(R"(,"Year":%1)").arg(c.year));
        EXPECT_EQ(AppSession::yearStart(), c.expected) << c.year;
    }
}

TEST(UpdateService, DropsTrailingZeroPartsDownToTwo)
{
    const std::map<QString, QString> cases = {
        {"1.2.0.0", "1.2"}, {"1.0.0", "1.0"}, {"1.2.0.3", "1.2.0.3"}, {"2.0", "2.0"}, {"3", "3"}, {"1.0.10.0", "1.0.10"}};
    for (const auto &[version, shown] : cases)
        EXPECT_EQ(UpdateService::visible(version), shown) << version.toStdString();
}

} // namespace
