/*
 * Tests the texts that a PosItemVm makes from a PosItem for the tiles and rows. The item comes
 * from JSON, the language from L and the right to see codes from the signed-in session, so a test
 * sets these before it reads the view model. The texts are worked out together at the first read
 * and then kept, which is why a new view model is built for each language. The badge and the
 * picture can change later, and a listener is told when they do.
 */
#include "core/L.h"
#include "net/Api.h"
#include "net/LoginResponse.h"
#include "session/AppSession.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"
#include "ui/PosItemVm.h"

#include <gtest/gtest.h>

using test_support::runTask;

namespace {

class PosItemVmTest : public ::testing::Test {
protected:
    // Opt2 of 0 lets item codes show in the list; a test that needs another value signs in again
    // over this session.
    void SetUp() override { signIn(0); }

    // A user who is neither the main user nor an administrator.
    static void signIn(qint64 opt2)
    {
        // The number is written in decimal, since JSON has no hexadecimal form: 0x200 goes in as
        // 512.
        const QByteArray answer = QStringLiteral(R"({"ok":true,"User":{"Uid":5},"Perms":{"Opt2":%1}})").arg(opt2).toUtf8();
        AppSession::signIn(LoginResponse(Js::parse(answer)), "demo", "ali", true);
    }

    test_support::TempDataDir dir;
};

PosItem itemOf(const char *json) { return PosItem(Js::parse(QByteArray(json))); }

// Counts the calls only, so a test can tell one notice from two.
struct Listener : PosItemVm::Listener {
    int told = 0;
    void vmChanged(const PosItemVm &) override { ++told; }
};

}

TEST_F(PosItemVmTest, TextsOfAnItem)
{
    // Missing texts come in two forms: balance, tile code and unit become a single blank, while
    // the list code becomes empty. A list code that is present ends in two blanks, so "R1" gives
    // "R1  ".
    struct Case {
        const char *what;
        const char *lang;
        const char *json;
        // No value and 0.0 differ: without an override a price of 0 or -2 gives way to the sale
        // price of 7, but an override of 0 replaces a price of 9 and shows "0.00".
        std::optional<double> override_;
        const char *name, *priceText, *balanceText, *tileCode, *unitText, *listCode;
    } cases[] = {
        {"Arabic name in Arabic", "ar", R"({"GetANa":"أرز","GetENa":"Rice","GetPrice":5,"GetCode":"R1"})", {}, "أرز",
         "5.00", " ", "R1", " ", "R1  "},
        {"English name in English", "en", R"({"GetANa":"أرز","GetENa":"Rice","GetPrice":1234.5})", {}, "Rice",
         "1,234.50", " ", " ", " ", ""},
        {"only the English name, in Arabic", "ar", R"({"GetENa":"Rice"})", {}, "Rice", "0.00", " ", " ", " ", ""},
        {"a name of blanks gives the other", "fr", R"({"GetANa":"أرز","GetENa":"   "})", {}, "أرز", "0.00", " ", " ",
         " ", ""},
        {"no name at all", "en", R"({"GetANa":" "})", {}, "", "0.00", " ", " ", " ", ""},
        {"a price of 0 shows the sale price", "en", R"({"GetPrice":0,"GetSalePrice":7})", {}, "", "7.00", " ", " ", " ",
         ""},
        {"a negative price shows the sale price", "en", R"({"GetPrice":-2,"GetSalePrice":7})", {}, "", "7.00", " ",
         " ", " ", ""},
        {"an override of 0 wins", "en", R"({"GetPrice":9})", 0.0, "", "0.00", " ", " ", " ", ""},
        {"a balance of 2.5", "en", R"({"GetMatBalance":2.5,"GetUnitName":"Box"})", {}, "", "0.00", "In stock: 2.5",
         " ", "Box", ""},
        {"a whole balance", "en", R"({"GetMatBalance":3})", {}, "", "0.00", "In stock: 3", " ", " ", ""},
        {"a negative balance keeps its sign", "en", R"({"GetMatBalance":-4.25})", {}, "", "0.00", "In stock: -4.25",
         " ", " ", ""},
        {"a code of blanks", "en", R"({"GetCode":"  ","GetUnitName":"  "})", {}, "", "0.00", " ", " ", " ", ""},
    };
    for (const Case &c : cases) {
        // Set before the view model is read, because the choice of name depends on the language at
        // that moment.
        runTask(L::setLang(c.lang));
        const PosItemVm vm(itemOf(c.json), false, c.override_);
        EXPECT_EQ(vm.name(), QString::fromUtf8(c.name)) << c.what;
        EXPECT_EQ(vm.priceText(), c.priceText) << c.what;
        EXPECT_EQ(vm.balanceText(), QString::fromUtf8(c.balanceText)) << c.what;
        EXPECT_EQ(vm.tileCode(), c.tileCode) << c.what;
        EXPECT_EQ(vm.unitText(), c.unitText) << c.what;
        EXPECT_EQ(vm.listCode(), c.listCode) << c.what;
        // The row shows its code line exactly when there is a code text to put in it.
        EXPECT_EQ(vm.showListCode(), !QString(c.listCode).isEmpty()) << c.what;
    }
}

// Under the session from SetUp the code R1 would show in the list as "R1  "; with 0x200 set only
// the tile still has it.
TEST_F(PosItemVmTest, ItemCodesStayOffTheRowsOfAUserWhoMayNotSeeThem)
{
    signIn(0x200);
    const PosItemVm vm(itemOf(R"({"GetCode":"R1"})"));
    EXPECT_FALSE(vm.showListCode());
    EXPECT_EQ(vm.listCode(), "");
    EXPECT_EQ(vm.tileCode(), "R1") << "the tile keeps its code line";
}

// The server API puts the interface language's name first: an English catalogue holds the
// English name under "GetANa". The view model still shows each language its own name.
TEST_F(PosItemVmTest, NamesFollowTheLanguageWhateverOrderTheRecordWasReadIn)
{
    runTask(L::setLang("en"));
    // The names are swapped as for an English reading, which the next check confirms: getANa() now
    // gives "Rice". The view model must still find the Arabic name when the language is Arabic.
    const PosItem read = PosItem(Api::rawNames(Js::parse(R"({"GetANa":"أرز","GetENa":"Rice"})"), "en"));
    ASSERT_EQ(read.getANa(), "Rice");
    EXPECT_EQ(PosItemVm(read).name(), "Rice");
    runTask(L::setLang("ar"));
    EXPECT_EQ(PosItemVm(read).name(), "أرز");
}

TEST_F(PosItemVmTest, TextsAreWorkedOutOnceAtTheFirstRead)
{
    runTask(L::setLang("en"));
    const PosItem item = itemOf(R"({"GetANa":"أرز","GetENa":"Rice","GetPrice":5})");
    const PosItemVm vm(item);
    // This first read fixes the name as well as the price. name() is first called after the switch
    // to Arabic and still gives "Rice".
    EXPECT_EQ(vm.priceText(), "5.00");
    item.arrangeNames(QStringLiteral("en"));
    runTask(L::setLang("ar"));
    EXPECT_EQ(vm.priceText(), "5.00");
    EXPECT_EQ(vm.name(), "Rice") << "a view model shows the item as it was when it was first read";
}

// The count goes 1 for the badge "2", 2 for clearing it, 3 for the picture and 4 for removing it.
// Setting an equal value again adds nothing.
TEST_F(PosItemVmTest, TheBadgeAndThePictureTellTheirListenerOnlyOfAChange)
{
    PosItemVm vm(itemOf(R"({"GetMID":4})"));
    Listener listener;
    vm.listen(&listener);
    vm.setBadgeText("2");
    vm.setBadgeText("2");
    EXPECT_EQ(listener.told, 1);
    EXPECT_TRUE(vm.badgeOn());
    vm.setBadgeText("");
    EXPECT_FALSE(vm.badgeOn());
    EXPECT_EQ(listener.told, 2);

    vm.setImg(QByteArray("png"));
    vm.setImg(QByteArray("png"));
    vm.setImg(std::nullopt);
    EXPECT_EQ(listener.told, 4);

    // Once taken off, the listener hears nothing more, so the badge "5" leaves the count at 4.
    vm.unlisten(&listener);
    vm.setBadgeText("5");
    EXPECT_EQ(listener.told, 4);
}
