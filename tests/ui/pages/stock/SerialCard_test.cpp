/*
 * Tests the card of one serial unit at two levels: the form state alone, and the whole page driven
 * by clicks. The state tests build a row from JSON, edit the state's texts and boxes and read back
 * the change, the question or the order preset. The page tests show the card, wait until its
 * picture has been asked for, then click and answer the dialogs in the order they appear. What a
 * save sent is read from the requests the test server recorded, so a test checks both what the
 * user sees and what goes out.
 */
#include "ui/pages/stock/SerialFormPage.h"

#include "data/Data.h"
#include "support/ScreenLook.h"
#include "ui/IcText.h"
#include "ui/NumBox.h"
#include "ui/pages/stock/ScreenDriver.h"
#include "ui/pages/stock/StockSession.h"

#include <QCheckBox>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace test_support;

namespace {

SerialDashRow rowOf(const QByteArray &json) { return SerialDashRow(Js::parse(json)); }

// Starting point of the state tests: cost 12, price 1500, no order (Oid 0), neither reserved nor
// hidden. The price is text and the cost a number, so both forms are read.
const QByteArray plain = R"({"Id":6003,"Mid":1035,"Oid":0,"Loc":1,"Name":"Phone","Serial":"SR240074",)"
                         R"("Price":"1500","Cost":12,"IsBlocked":0,"IsHide":0,"ColorId":2,"SizeId":1})";

class SerialCardTest : public StockScreenTest {
protected:
    // The card of a unit the server knows, as the dashboard opens it.
    void openCard(qint64 id)
    {
        // The row comes from the server's list, so the id must be among its rows; an unknown id
        // leaves page null.
        const QList<SerialDashRow> rows = runTask(Data::serialDash(0));
        for (const SerialDashRow &row : rows)
            if (row.id() == id)
                page = show(new SerialFormPage(row));
        // A fatal assertion ends this helper only, and the calling test runs on. It stands before
        // the wait because the wait dereferences page.
        ASSERT_TRUE(page);
        // Its picture is asked for in the background; the test must not end while it is under way.
        ASSERT_TRUE(waitUntil([this] { return page->state().pictureAsked; }));
    }

    // Becomes null by itself when the page is deleted, so a card that closes after a save leaves
    // no dangling pointer.
    QPointer<SerialFormPage> page;
};

}

// Amounts are compared as numbers with a small tolerance: "12.00" equals 12 and 1500.00005 equals
// 1500, while an emptied cost reads as 0 and differs from 12.
TEST_F(SerialCardTest, OnlyARealChangeIsSavedAndAmountsCloseToTheRowAreNoChange)
{
    // The field any tells whether there is something to save, priceChanged whether cost or price
    // is part of it. Either box alone sets the first and not the second.
    struct Case {
        const char *what;
        QString cost, price;
        bool blocked, hide;
        bool any, priceChanged;
    } cases[] = {
        {"the same values in another form", "12.00", "1500.00005", false, false, false, false},
        {"the hidden box alone", "12", "1500", false, true, true, false},
        {"an emptied cost box is cost 0", "", "1500", false, false, true, true},
        {"a comma marks the decimals", "12", "1,5", false, false, true, true},
        {"the reserved box", "12", "1500", true, false, true, false},
    };
    for (const Case &c : cases) {
        // A fresh state for each case keeps one case's edits out of the next. The row's number 12
        // must show as "12", without decimals.
        SerialFormState s(rowOf(plain));
        EXPECT_EQ(s.costText, "12");
        s.costText = c.cost;
        s.priceText = c.price;
        s.blocked = c.blocked;
        s.hide = c.hide;
        const SerialChange change = s.change();
        EXPECT_EQ(change.any(), c.any) << c.what;
        EXPECT_EQ(change.priceChanged, c.priceChanged) << c.what;
    }
    // The table proves only that "1,5" differs from 1500, which 15 would do too. This pins the
    // value it is read as.
    SerialFormState comma(rowOf(plain));
    comma.priceText = "1,5";
    EXPECT_DOUBLE_EQ(comma.change().price, 1.5);
}

// The question depends on the row and the change together. Of these cases only the release of a
// unit with an order (Oid 5) gets the plainer one; a release without an order and a new
// reservation get the ordinary one.
TEST_F(SerialCardTest, ReleasingAnItemReservedByAnOrderAsksMorePlainly)
{
    struct Case {
        const char *row;
        bool blockedAfter;
        const char *question;
    } cases[] = {
        {R"({"IsBlocked":1,"Oid":0})", false, "sn.confirm"},
        {R"({"IsBlocked":1,"Oid":5})", false, "sn.confirmRelease"},
        {R"({"IsBlocked":0,"Oid":5})", true, "sn.confirm"},
    };
    for (const Case &c : cases) {
        SerialFormState s(rowOf(c.row));
        s.blocked = c.blockedAfter;
        EXPECT_EQ(s.questionKey(s.change()), c.question) << c.row;
    }
}

TEST_F(SerialCardTest, TheOrderPresetCarriesTheItemAndTheFirstOrdersBook)
{
    // The row names no orders book, so 14 and the Arabic part of the title come from the signed-in
    // session, while the preset below is filled from the row.
    SerialFormState s(rowOf(plain));
    EXPECT_TRUE(s.offersOrder());
    const std::optional<SerialOrder> order = s.order();
    // Stops the test before the dereferences below when there is no order to open.
    ASSERT_TRUE(order);
    EXPECT_EQ(order->bookProp, 14);
    EXPECT_EQ(order->title, L::t("tile.order") + QString::fromUtf8(" — طلب مبيعات"));
    const SerialPreset &p = order->preset;
    EXPECT_EQ(p.mid, 1035);
    EXPECT_EQ(p.name, "Phone");
    EXPECT_DOUBLE_EQ(p.price, 1500);
    EXPECT_EQ(p.serial, "SR240074");
    EXPECT_DOUBLE_EQ(p.cost, 12);
    EXPECT_EQ(p.colorId, 2);
    EXPECT_EQ(p.sizeId, 1);

    // Either mark alone is enough to withdraw the offer.
    for (const char *row : {R"({"IsBlocked":1})", R"({"IsHide":1})"})
        EXPECT_FALSE(SerialFormState(rowOf(row)).offersOrder()) << row;
}

TEST_F(SerialCardTest, ChangingOnlyTheHiddenBoxSendsTheFormWithCostAndPriceAndClosesWithTrue)
{
    openCard(6003);
    control<QCheckBox>(page, "sn.hidebox")->setChecked(true);
    test_support::click(control<QWidget>(page, "sn.save"));
    const auto asked = reply(true);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->body, "Save the changes to this serial?");
    // A second dialog follows the accepted question and is answered before the page's result is
    // awaited.
    ASSERT_TRUE(reply());
    ASSERT_TRUE(opened->wait());
    EXPECT_TRUE(opened->value().toBool()) << "the card closes with true after a save";
    const auto sent = server.requestsTo("Mobile/SerialSave");
    ASSERT_EQ(sent.size(), 1u);
    QStringList names;
    for (const auto &[name, value] : sent[0].form())
        names << name;
    // The list comparison covers order as well as names, so a field added, dropped or moved fails
    // here.
    EXPECT_EQ(names, (QStringList{"id", "serial", "oid", "oType", "changeBlocked", "blocked", "changeHide", "hide",
                                  "changePrice", "cost", "price", "loc"}));
    EXPECT_EQ(sent[0].field("changeHide"), "true");
    EXPECT_EQ(sent[0].field("hide"), "true");
    // The change flags tell what was edited. Cost and price are filled in even when their flag is
    // false.
    EXPECT_EQ(sent[0].field("changePrice"), "false");
    EXPECT_EQ(sent[0].field("oType"), "37");
    EXPECT_FALSE(sent[0].field("cost").isEmpty());
    EXPECT_FALSE(sent[0].field("price").isEmpty());
}

TEST_F(SerialCardTest, NothingChangedSendsNothingAndARefusalKeepsTheCardOpen)
{
    openCard(6003);
    // Without an edit there is no question to accept, only a message, hence reply() without an
    // answer.
    test_support::click(control<QWidget>(page, "sn.save"));
    const auto said = reply();
    ASSERT_TRUE(said);
    EXPECT_EQ(said->body, "Nothing changed");
    EXPECT_EQ(server.countOf("Mobile/SerialSave"), 0);

    auto *price = control<QLineEdit>(page, "sn.pricebox");
    // Selecting the text first makes the typed digits replace it. The unit's own price must differ
    // from 1500, else this save would also end in "Nothing changed".
    price->selectAll();
    QTest::keyClicks(price, "1500");
    // Scripted before the click, so the refusal is in place when the confirmed save arrives.
    server.script("Mobile/SerialSave", fake::Answer::refusal("مرفوض"));
    test_support::click(control<QWidget>(page, "sn.save"));
    ASSERT_TRUE(reply(true));
    const auto refused = reply();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->title, "Error");
    EXPECT_EQ(server.requestsTo("Mobile/SerialSave").back().field("price"), "1500");
    EXPECT_EQ(top(), page.data()) << "the card stays open with the input";
    EXPECT_EQ(price->text(), "1500");
}

TEST_F(SerialCardTest, AUserWhoMayNotEditSeesTheCardOnly)
{
    // Must come before the card is opened, since the card is built for whoever is signed in.
    signInWithKey("rep1", "1111", "77");
    openCard(6003);
    // Looked up with findChild because the button must not exist at all; control() would fail the
    // test over a missing one.
    EXPECT_EQ(page->findChild<QWidget *>("sn.save"), nullptr);
    EXPECT_TRUE(control<QWidget>(page, "sn.viewonly")->isVisible());
    EXPECT_FALSE(control<QCheckBox>(page, "sn.blocked")->isEnabled());
    EXPECT_FALSE(control<QLineEdit>(page, "sn.costbox")->isEnabled());
}

TEST_F(SerialCardTest, WithoutAnOrdersBookTheOrderButtonWarns)
{
    // Replaces the fixture's session with an admin whose answer lists no books: the button is
    // still offered, but there is no book to open an order in.
    AppSession::signIn(LoginResponse(Js::parse(R"({"ok":true,"User":{"IsAdmin":true},"Perms":{"IsMain":true}})")),
                       "demo", "admin", false);
    page = show(new SerialFormPage(rowOf(plain)));
    ASSERT_TRUE(waitUntil([this] { return page->state().pictureAsked; }));
    test_support::click(control<QWidget>(page, "sn.order"));
    const auto said = reply();
    ASSERT_TRUE(said);
    EXPECT_EQ(said->title, "Warning");
    EXPECT_EQ(said->body, L::t("sn.noOrderBook"));
}

TEST_F(SerialCardTest, AReservedUnitShowsSinceWhenAndByWhichOrder)
{
    openCard(6002);
    EXPECT_EQ(control<IcText>(page, "sn.state")->source(),
              QString::fromUtf8("Reserved for 9 days (since 2026-02-01) — Order 56"));
    EXPECT_EQ(page->findChild<QWidget *>("sn.order"), nullptr) << "a reserved unit is not ordered again";
    savePicture("stock", "serialcard");
}

TEST_F(SerialCardTest, PictureInArabic)
{
    useLang("ar");
    openCard(6002);
    savePicture("stock", "serialcard");
    // The phone number keeps its digits' order yet ends where the other values do.
    const auto valueEnd = [this](const QString &value) {
        // mapTo turns each label's edge into page coordinates, so labels with different parents
        // can be compared. The first text containing the value counts; -1 means none does.
        for (IcText *text : page->findChildren<IcText *>())
            if (text->source().contains(value))
                return text->mapTo(page, inkRect(text).topRight()).x();
        return -1;
    };
    const int phoneEnd = valueEnd("0551112003");
    // Without this, two missing values would compare as -1 and -1 and pass.
    ASSERT_GT(phoneEnd, 0);
    EXPECT_NEAR(phoneEnd, valueEnd(QString::fromUtf8("سالم الحربي")), 3);
}
