/*
 * Feeds short JSON literals to the typed views over the server's replies and checks what their
 * getters return. The expectations fix the reading rules: keys match in any letter case, numbers
 * may arrive as text, and an absent or null value gives either a default or std::nullopt,
 * depending on the field. A view wraps the parsed object instead of copying it, so writes made
 * through one view show up in another on the same object. Checks on encoded text also fix key
 * spelling, key order and number format. Each test parses its own replies, so the tests can run in
 * any order.
 */
#include "net/AddCustomerResponse.h"
#include "net/BookDefaults.h"
#include "net/CatItem.h"
#include "net/CustRow.h"
#include "net/DailyIncomeMetrics.h"
#include "net/DailyMoveRow.h"
#include "net/DashboardMetrics.h"
#include "net/EntryAccountRow.h"
#include "net/EssentialsInfo.h"
#include "net/ItemCatRow.h"
#include "net/ItemPriceRow.h"
#include "net/LedgerResponse.h"
#include "net/LoginResponse.h"
#include "net/MatUnitRow.h"
#include "net/OkResponse.h"
#include "net/OpenInvoicesResult.h"
#include "net/PartyRow.h"
#include "net/PingResponse.h"
#include "net/PosItem.h"
#include "net/PrintReportsInfo.h"
#include "net/RatePriceRow.h"
#include "net/ResetAccounts.h"
#include "net/ReturnLineRow.h"
#include "net/SaveResponse.h"
#include "net/SerialDashRow.h"
#include "net/SerialReportRow.h"
#include "net/SourceInvoiceRow.h"
#include "net/SrvProfileResp.h"
#include "net/SrvVisitDataResp.h"
#include "net/SrvVisitsResp.h"
#include "net/StockBalRow.h"
#include "net/StoreItem.h"
#include "net/TransferBookInfo.h"
#include "net/TransferDoc.h"
#include "net/TransferRow.h"
#include "net/TransferUsersInfo.h"
#include "net/UnitCodeItem.h"
#include "net/UnitScanItem.h"
#include "net/VisitRow.h"
#include "net/WaSendResponse.h"

#include "core/Errors.h"

#include <gtest/gtest.h>

namespace {

// Parses anew on each call, so equal literals still give separate objects. Tests about sharing
// therefore keep one Js and wrap it more than once.
Js reply(const char *text)
{
    return Js::parse(QByteArrayView(text));
}

TEST(SignInModels, ReadTheAnswerAndItsChildren)
{
    // Key case and value types are mixed here: UID is text, StockId is a double, DelegateId is
    // hexadecimal text (0x10 reads as 16) and IsAdmin is the word "True". The getters must still
    // return plain integers and booleans.
    const LoginResponse login(reply(R"({"OK":true,"message":"hi",
        "user":{"UID":"12","BranchId":3,"StockId":4.0,"DelegateId":"0x10","WorkMode":1,"NAME":"Sam","IsAdmin":"True"},
        "PERMS":{"opt2":512,"Opt3":"2","Opt5":1,"Opt6":4096,"IsMain":1},
        "Menu":{"sale":[{"Prop":7,"Name":"A"},{"prop":"8"}],"Take":[]},
        "Branches":[{"Id":2,"Name":"North"},{"Name":"South"}],
        "Year":{"Start":" 2025-04-01 "}})"));
    EXPECT_TRUE(login.ok());
    EXPECT_EQ(login.message(), QString("hi"));
    const UserInfo user = login.user();
    EXPECT_EQ(user.uid(), 12);
    EXPECT_EQ(user.branchId(), 3);
    EXPECT_EQ(user.stockId(), 4);
    EXPECT_EQ(user.delegateId(), 16);
    EXPECT_EQ(user.workMode(), 1);
    EXPECT_EQ(user.name(), "Sam");
    EXPECT_TRUE(user.isAdmin());
    EXPECT_FALSE(user.isSupport());
    EXPECT_EQ(login.perms().opt2(), 512);
    EXPECT_EQ(login.perms().opt3(), 2);
    EXPECT_TRUE(login.perms().isMain());
    const QList<BookItem> sale = login.menu().sale();
    ASSERT_EQ(sale.size(), 2);
    EXPECT_EQ(sale[0].prop(), 7);
    // This entry spells its key "prop" and holds "8" as text, yet must read like the first one.
    EXPECT_EQ(sale[1].prop(), 8);
    // Take is an empty list and the orders are absent. Both come back as an empty list, so a
    // caller can loop over either without a check.
    EXPECT_TRUE(login.menu().take().isEmpty());
    EXPECT_TRUE(login.menu().orders().isEmpty());
    const QList<BranchItem> branches = login.branches();
    ASSERT_EQ(branches.size(), 2);
    EXPECT_EQ(branches[0].id(), "2"); // ids as text
    // South has no Id, and a missing text id reads "0", not an empty string.
    EXPECT_EQ(branches[1].id(), "0");
    // The blanks around the date survive: yearStart() hands the text over untrimmed.
    EXPECT_EQ(login.yearStart(), QString(" 2025-04-01 "));
}

TEST(SignInModels, MissingUserReadsDefaultsAndIsStoredEmpty)
{
    const LoginResponse login(reply(R"({"ok":true})"));
    // With no user in the reply, user() still returns a usable view whose getters give defaults,
    // while message() and yearStart() report the absence as std::nullopt.
    const UserInfo user = login.user();
    EXPECT_EQ(user.uid(), 0);
    EXPECT_EQ(user.name(), "");
    EXPECT_FALSE(user.isAdmin());
    EXPECT_EQ(login.message(), std::nullopt);
    EXPECT_EQ(login.yearStart(), std::nullopt);
    // The wrapped object has by now gained empty User and Year objects, so an encoded view can
    // hold more keys than the reply did. The lower-case "ok" keeps the spelling it arrived with.
    EXPECT_EQ(Json::encode(JsonValue(login.toJson())), R"({"ok":true,"User":{},"Year":{}})");
}

TEST(SignInModels, OkAnswersAlikeInEveryCase)
{
    // One parsed object is wrapped by five reply types, so they must agree on what counts as
    // success: true, the text "true" or the number 1, under any spelling of the key.
    for (const char *text : {R"({"ok":true})", R"({"Ok":true})", R"({"OK":true})", R"({"ok":"true"})", R"({"ok":1})"}) {
        const Js js = reply(text);
        EXPECT_TRUE(OkResponse(js).ok()) << text;
        EXPECT_TRUE(PingResponse(js).ok()) << text;
        EXPECT_TRUE(SaveResponse(js).ok()) << text;
        EXPECT_TRUE(LedgerResponse(js).ok()) << text;
        EXPECT_TRUE(EssentialsInfo(js).ok()) << text;
    }
    // Anything else is a failure, including an absent key, null and a word such as "yes" that
    // merely sounds positive.
    for (const char *text : {"{}", R"({"ok":false})", R"({"OK":0})", R"({"ok":"yes"})", R"({"ok":null})"})
        EXPECT_FALSE(OkResponse(reply(text)).ok()) << text;
}

TEST(SignInModels, SaveResultMadeOnTheDevice)
{
    // A result built locally is stored under the same keys as a server reply, so the usual getters
    // read it back and callers need not know where it came from.
    const SaveResponse queued = SaveResponse::from(41, "saved on the device", true, true);
    EXPECT_EQ(Json::encode(JsonValue(queued.toJson())),
              R"({"Ok":true,"Id":41,"Message":"saved on the device","Queued":true})");
    EXPECT_TRUE(queued.ok());
    EXPECT_TRUE(queued.queued());
    EXPECT_EQ(queued.id(), 41);
    // The last argument may be left out. With false before it, both Ok and Queued end up false,
    // and both keys are still written.
    const SaveResponse sent = SaveResponse::from(5, "done", false);
    EXPECT_FALSE(sent.queued());
    EXPECT_FALSE(sent.ok());
    EXPECT_EQ(sent.js.encode(), R"({"Ok":false,"Id":5,"Message":"done","Queued":false})");
}

TEST(SignInModels, MessengerHandOffOnlyFromAnObject)
{
    // An absent value and a plain text both give std::nullopt. Only an object is wrapped, so a
    // caller that gets a value can go straight to its number and text.
    EXPECT_EQ(SaveResponse(reply(R"({"ok":true})")).whatsApp(), std::nullopt);
    EXPECT_EQ(SaveResponse(reply(R"({"WhatsApp":"0555"})")).whatsApp(), std::nullopt);
    const auto hand = SaveResponse(reply(R"({"whatsapp":{"Number":"0555","text":"Thanks"}})")).whatsApp();
    ASSERT_TRUE(hand);
    EXPECT_EQ(hand->number(), QString("0555"));
    EXPECT_EQ(hand->text(), QString("Thanks"));
}

TEST(SignInModels, SmallAnswers)
{
    // Negative ids are valid and must keep their sign, whether they arrive as text or as a number.
    const AddCustomerResponse added(reply(R"({"Ok":true,"Mid":"-2000007","Aid":-1000007,"Name":"New","Queued":1})"));
    EXPECT_EQ(added.mid(), -2000007);
    EXPECT_EQ(added.aid(), -1000007);
    // A missing No stays distinguishable from a real value, unlike ids that fall back to 0.
    EXPECT_EQ(added.no(), std::nullopt);
    EXPECT_TRUE(added.queued());
    EXPECT_TRUE(PingResponse(reply(R"({"ok":true,"evicted":true})")).evicted());
    EXPECT_EQ(WaSendResponse(reply(R"({"MESSAGE":"sent"})")).message(), QString("sent"));
    const StoreItem store = StoreItem::of(reply(R"({"slug":"acme","Name":"Acme Co"})"));
    // StoreItem compares by content. Writing it back uses the key "Slug" even though the reply had
    // "slug", and an empty object gives two empty texts.
    EXPECT_EQ(store, (StoreItem{"acme", "Acme Co"}));
    EXPECT_EQ(Json::encode(JsonValue(store.toJson())), R"({"Slug":"acme","Name":"Acme Co"})");
    EXPECT_EQ(StoreItem::of(Js()), (StoreItem{"", ""}));
}

TEST(ModelViews, ShareTheObjectTheyWrap)
{
    const Js cached = reply(R"({"M":1})");
    const ItemPriceRow a(cached);
    // Built from the map of cached, not from its text, so all three names refer to one object.
    const ItemPriceRow b(Js(cached.map()));
    EXPECT_EQ(a.toJson(), b.toJson());
    // a is const, yet its object can be written: const covers the view, not the data it shares.
    // The new price is then visible through b and through cached, where the lower-case "p" finds
    // it too.
    a.js.set("P", 9.5);
    EXPECT_EQ(b.p(), 9.5);
    EXPECT_EQ(cached.d("p"), 9.5);
}

TEST(CatalogueModels, DefaultsIdsAsTextAndNumbers)
{
    const PosItem bare(reply("{}"));
    // The factors default to 1, which leaves a product unchanged, while a missing price reads 0
    // and a missing name std::nullopt.
    EXPECT_EQ(bare.getCu(), 1.0);
    EXPECT_EQ(bare.getUnit(), 1.0);
    EXPECT_EQ(bare.getPrice(), 0.0);
    EXPECT_EQ(bare.getANa(), std::nullopt);

    const PosItem item(reply(R"({"GetMID":"17","getuid":3.0,"GetPrice":"12.50","GetSalePrice":5,"GetCu":0.5,
        "GetUnit":2,"GetNum":1001,"GetANa":"حبة"})"));
    EXPECT_EQ(item.getMID(), 17);
    EXPECT_EQ(item.getUID(), 3);
    EXPECT_EQ(item.getPrice(), 12.5);
    EXPECT_EQ(item.getSalePrice(), 5.0);
    EXPECT_EQ(item.getCu(), 0.5);
    EXPECT_EQ(item.getUnit(), 2.0);
    // The number 1001 in the reply becomes text, because an item number is read as a string.
    EXPECT_EQ(item.getNum(), QString("1001"));
    EXPECT_EQ(item.getANa(), QString("حبة"));

    const UnitScanItem scan(reply(R"({"GetMID":4,"GetQuant":"6"})"));
    EXPECT_EQ(scan.getMID(), 4);
    EXPECT_EQ(scan.getQuant(), 6.0);
    EXPECT_EQ(scan.getCu(), 1.0);
}

TEST(CatalogueModels, ItemTextsKeepEmptyApartFromAbsentThroughEveryChange)
{
    const PosItem allEmpty(reply(R"({"GetNum":"","GetANa":""})"));
    // Three checks separate present but empty from absent: the optional holds a value, the string
    // is empty, and it is not a null QString. The absent GetCode below gives std::nullopt.
    ASSERT_TRUE(allEmpty.getNum());
    EXPECT_TRUE(allEmpty.getNum()->isEmpty());
    EXPECT_FALSE(allEmpty.getNum()->isNull());
    EXPECT_EQ(allEmpty.getCode(), std::nullopt);

    const PosItem item(reply(R"({"GetNum":"7","GetCode":"","GetANa":"حبة","GetENa":"Piece","GetUnitName":null,
        "GetFoto":"abc"})"));
    EXPECT_EQ(item.getNum(), QString("7"));
    ASSERT_TRUE(item.getCode());
    EXPECT_FALSE(item.getCode()->isNull());
    // An explicit null counts as absent, whereas the empty GetCode above counts as present.
    EXPECT_EQ(item.getUnitName(), std::nullopt);
    EXPECT_EQ(item.getFoto(), QString("abc"));

    // The copy shares the item's object, so every change made through item below must be seen
    // through copy.
    const PosItem copy = item;
    item.dropFoto();
    EXPECT_EQ(copy.getFoto(), std::nullopt);
    // Both names are read before the rearrangement, since arrangeNames() changes what the getters
    // return afterwards.
    const std::optional<QString> first = item.getANa(), second = item.getENa();
    // Asks for whichever language the names are not arranged for, so there is a swap to make
    // whatever the starting state. Afterwards the two names have changed places.
    item.arrangeNames(item.namesArrangedFor(QStringLiteral("ar")) ? QStringLiteral("en") : QStringLiteral("ar"));
    EXPECT_EQ(copy.getANa(), second);
    EXPECT_EQ(copy.getENa(), first);
    EXPECT_EQ(copy.getNum(), QString("7"));
    // QString() equals any empty string, so this shows that the code is still present and empty
    // after the changes. It would fail if the value had become std::nullopt.
    EXPECT_EQ(copy.getCode(), QString());
    EXPECT_EQ(copy.getUnitName(), std::nullopt);
}

TEST(CatalogueModels, IdsAsTextDefaultToZero)
{
    EXPECT_EQ(CatItem(reply("{}")).id(), "0");
    EXPECT_EQ(NamedItem(reply(R"({"id":12})")).id(), "12");
    // A null id reads "0" exactly as a missing one does, and the numeric 12 above becomes the text
    // "12".
    EXPECT_EQ(BranchItem(reply(R"({"Id":null})")).id(), "0");
    const EssentialsInfo lists(reply(R"({"ok":true,"Stocks":[{"Id":"3","Name":"Main"}],"taxes":[{"Id":1}]})"));
    ASSERT_EQ(lists.stocks().size(), 1);
    EXPECT_EQ(lists.stocks()[0].name(), "Main");
    EXPECT_EQ(lists.taxes()[0].id(), "1");
    // A list missing from the reply is empty, not an error.
    EXPECT_TRUE(lists.delegates().isEmpty());
}

TEST(CatalogueModels, UnitCodes)
{
    const Js notAList = reply(R"({"Rows":"none"})");
    // Rows is text here, so listN() has no list to give and wrapAllN() passes that on as
    // std::nullopt. A caller can thus tell "no list" from "a list with no rows".
    EXPECT_EQ(JsView::wrapAllN<UnitCodeItem>(notAList.listN("Rows")), std::nullopt);

    const auto items = JsView::wrapAllN<UnitCodeItem>(reply(R"({"Rows":[{"M":5,"U2":9,"U2N":"Box","C2":12,
        "X":[{"C":"ABC","K":0,"N":2,"U":9,"UN":"Box","R":0,"P":30.5,"Q":-1},{"C":"X1","R":12,"Q":3}]}]})").listN("Rows"));
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 1);
    const UnitCodeItem item = items->at(0);
    EXPECT_EQ(item.m(), 5);
    EXPECT_EQ(item.c2(), 12.0);
    const QList<UnitCodeRow> codes = item.x();
    ASSERT_EQ(codes.size(), 2);
    EXPECT_EQ(codes[0].c(), QString("ABC"));
    EXPECT_EQ(codes[0].r(), 1.0); // 0 or less counts as 1
    // Q follows the same rule as R: the -1 in the reply reads as 1, while the 3 in the second code
    // is kept.
    EXPECT_EQ(codes[0].q(), 1.0);
    EXPECT_EQ(codes[1].r(), 12.0);
    EXPECT_EQ(codes[1].q(), 3.0);

    // Stricter than listN() above: a text in place of the code list throws, so a malformed item is
    // not mistaken for one without codes.
    EXPECT_THROW(UnitCodeItem(reply(R"({"M":1,"X":"ABC"})")).x(), TypeError);
}

TEST(CatalogueModels, RowsKeyedByItem)
{
    EXPECT_EQ(ItemCatRow(reply(R"({"m":"4","C":7})")).c(), 7);
    EXPECT_EQ(ItemPriceRow(reply(R"({"M":4,"P":"2.25"})")).p(), 2.25);
    const RatePriceRow rate(reply(R"({"M":4,"P":10,"R":3.75})"));
    EXPECT_EQ(rate.r(), 3.75);
    // A balance may be negative and is not raised to 0 or 1 as some factors are.
    EXPECT_EQ(StockBalRow(reply(R"({"M":4,"B":-2.5})")).b(), -2.5);
    // A missing name is written as an explicit null, so the key stays in the object, and name()
    // still reads it as std::nullopt. Doubles keep a decimal point when encoded, so 12.0 does not
    // turn into 12.
    const MatUnitRow unit = MatUnitRow::from(3, std::nullopt, 12.0, 30.0);
    EXPECT_EQ(unit.js.encode(), R"({"Uid":3,"Name":null,"Cu":12.0,"Price":30.0})");
    EXPECT_EQ(unit.name(), std::nullopt);
    EXPECT_EQ(MatUnitRow::from(1, QString("Piece"), 1, 2.5).name(), QString("Piece"));
}

TEST(AccountModels, CreditLimitIsNoneOnlyWhenAbsent)
{
    EXPECT_EQ(CustRow(reply("{}")).creditLimit(), std::nullopt);
    EXPECT_EQ(CustRow(reply(R"({"CreditLimit":null})")).creditLimit(), std::nullopt);
    // A limit of 0 is a real limit and must not be confused with having none, which is what absent
    // and null mean. Code that uses the value has to test the optional, not compare with 0.
    EXPECT_EQ(CustRow(reply(R"({"CreditLimit":0})")).creditLimit(), 0.0);
    EXPECT_EQ(CustRow(reply(R"({"creditlimit":"1500.5"})")).creditLimit(), 1500.5);
    const CustRow row(reply(R"({"Aid":"31","Mid":8,"Email":"a@b.c","AccBalance":"-12.5"})"));
    EXPECT_EQ(row.aid(), 31);
    EXPECT_EQ(row.email(), QString("a@b.c"));
    EXPECT_EQ(row.accBalance(), -12.5);
}

TEST(AccountModels, ListsAndStatements)
{
    const LedgerResponse ledger(reply(R"({"ok":true,"Debits":100,"Credits":"40.5","Balance":59.5,
        "rows":[{"GetID":1,"GetIID":"77","GetTP":22,"GetDebit":"100.00","GetStatment":"Sale"}]})"));
    EXPECT_EQ(ledger.credits(), 40.5);
    ASSERT_EQ(ledger.rows().size(), 1);
    const LedgerRow line = ledger.rows()[0];
    EXPECT_EQ(line.getIID(), 77);
    // Debit stays text, so its two decimals survive as sent, while the totals of the statement are
    // read as numbers.
    EXPECT_EQ(line.getDebit(), QString("100.00"));
    EXPECT_EQ(line.getCredit(), std::nullopt);
    EXPECT_EQ(line.getStatment(), QString("Sale"));

    const PartyRow party(reply(R"({"Aid":5,"ArName":"محمد","TaxNum":300123,"Balance":"7"})"));
    EXPECT_EQ(party.arName(), QString("محمد"));
    EXPECT_EQ(party.taxNum(), QString("300123"));
    EXPECT_EQ(party.balance(), 7.0);
    const EntryAccountRow entry(reply(R"({"AType":"2","No":"101"})"));
    EXPECT_EQ(entry.aType(), 2);
    const SourceInvoiceRow source(reply(R"({"iid":9,"AIDdebt":31,"HowBill":2,"INum":"A-9"})"));
    EXPECT_EQ(source.iid(), 9);
    // The getter's spelling differs from the reply's "AIDdebt" only in case, which the lookup
    // ignores.
    EXPECT_EQ(source.aidDebt(), 31);
    EXPECT_EQ(source.iNum(), QString("A-9"));
}

TEST(AccountModels, ReturnLinesCountFactorsBelowOneAsOne)
{
    // A factor of 0 and one of -1 both read as 1, so such a line does not hand a zero or negative
    // factor to a calculation. Factors of 12 and 2 pass unchanged below.
    const ReturnLineRow zero(reply(R"({"GetCu":0,"GetUnit":-1,"GetQuant":2})"));
    EXPECT_EQ(zero.getCu(), 1.0);
    EXPECT_EQ(zero.getUnit(), 1.0);
    const ReturnLineRow real(reply(R"({"GetCu":"12","GetUnit":2})"));
    EXPECT_EQ(real.getCu(), 12.0);
    EXPECT_EQ(real.getUnit(), 2.0);
}

TEST(AccountModels, OpenInvoicesBuiltFromTheReply)
{
    // Without any reply the result is still usable: no items and 0 days.
    const OpenInvoicesResult none = OpenInvoicesResult::ofReply(std::nullopt);
    EXPECT_TRUE(none.items().isEmpty());
    EXPECT_EQ(none.delegateDays(), 0);
    // Items that are not a list read as empty without throwing, and the other field is still read:
    // "30" gives 30.
    const OpenInvoicesResult text = OpenInvoicesResult::ofReply(reply(R"({"Items":"x","DelegateDays":"30"})"));
    EXPECT_TRUE(text.items().isEmpty());
    EXPECT_EQ(text.delegateDays(), 30);
    const OpenInvoicesResult some = OpenInvoicesResult::ofReply(
        reply(R"({"items":[{"Id":4,"IType":22,"Remaining":"80.25","AgeDays":12},3],"DelegateDays":15})"));
    // The stray 3 is not an object, so items() leaves it out and returns one invoice.
    ASSERT_EQ(some.items().size(), 1);
    EXPECT_EQ(some.items()[0].remaining(), 80.25);
    EXPECT_EQ(some.items()[0].iType(), 22);
    // The stored object still holds the stray 3 and the text "80.25"; skipping and conversion
    // happen only on reading. The lower-case "items" has become "Items".
    EXPECT_EQ(some.js.encode(), R"({"Items":[{"Id":4,"IType":22,"Remaining":"80.25","AgeDays":12},3],"DelegateDays":15})");
}

TEST(AccountModels, BookAccountsOnlyFromObjects)
{
    const ResetAccounts accounts(reply(R"({"Debit":12,"Credit":{"Aid":"40","Name":"Sales"},"Tax":null})"));
    // A bare number, a null and an absent key all read as no account. Only the object under Credit
    // yields one.
    EXPECT_EQ(accounts.debit(), std::nullopt);
    EXPECT_EQ(accounts.tax(), std::nullopt);
    EXPECT_EQ(accounts.discount(), std::nullopt);
    ASSERT_TRUE(accounts.credit());
    EXPECT_EQ(accounts.credit()->aid(), 40);
    EXPECT_EQ(accounts.credit()->name(), QString("Sales"));
}

TEST(BookModels, RateBaseOutsideOneToFiveReadsZero)
{
    const struct {
        const char *text;
        qint64 expected;
    } cases[] = {{"0", 0}, {"6", 0}, {"-1", 0}, {"1", 1}, {"5", 5}, {"\"3\"", 3}, {"null", 0}};
    for (const auto &c : cases) {
        const QByteArray text = QByteArray(R"({"RateBase":)") + c.text + "}";
        EXPECT_EQ(BookDefaults(Js::parse(text)).rateBase(), c.expected) << c.text;
    }
}

TEST(BookModels, OptionBits)
{
    const BookDefaults both(reply(R"({"Opt7":9216})")); // 0x2400
    EXPECT_TRUE(both.noTax());
    EXPECT_TRUE(both.taxInclusive());
    // Each number is a single bit: 262144 is bit 18, 134217728 bit 27, 33554432 bit 25 and 1024
    // bit 10. Opt7 holds 1024 alone and leaves taxInclusive() false, so in 9216 = 8192 + 1024 it
    // is the 8192 that turns it on.
    const BookDefaults rest(reply(R"({"Opt1":262144,"Opt4":134217728,"Opt5":33554432,"Opt7":1024})"));
    EXPECT_TRUE(rest.printAfterSave());
    EXPECT_TRUE(rest.retSrcRequired());
    EXPECT_TRUE(rest.sendToPrinter());
    EXPECT_TRUE(rest.noTax());
    EXPECT_FALSE(rest.taxInclusive());
    const BookDefaults none(reply("{}"));
    EXPECT_FALSE(none.printAfterSave() || none.retSrcRequired() || none.sendToPrinter() || none.noTax());
    EXPECT_EQ(none.book(), "A");
}

TEST(BookModels, FetchTime)
{
    EXPECT_EQ(BookDefaults(reply("{}")).fetchedAt(), std::nullopt);
    EXPECT_EQ(BookDefaults(reply(R"({"FetchedAt":"yesterday"})")).fetchedAt(), std::nullopt);
    // Month 13 and day 40 make the whole time invalid; they are not rolled over into a later date.
    EXPECT_EQ(BookDefaults(reply(R"({"FetchedAt":"2024-13-40T10:00:00"})")).fetchedAt(), std::nullopt);
    const QDateTime expected(QDate(2024, 5, 6), QTime(7, 8, 9, 123));
    // The date and time may be joined by "T" or by a space. Digits beyond milliseconds are
    // dropped, so .1234567 reads as 123 ms.
    for (const char *text : {"2024-05-06T07:08:09.123", "2024-05-06 07:08:09.123", "2024-05-06T07:08:09.1234567"}) {
        const QByteArray json = QByteArray(R"({"FetchedAt":")") + text + "\"}";
        EXPECT_EQ(BookDefaults(Js::parse(json)).fetchedAt(), expected) << text;
    }
    // A date alone means the start of that day in local time. startOfDay() is used because a clock
    // change can make midnight a time that does not exist.
    EXPECT_EQ(BookDefaults(reply(R"({"FetchedAt":"2024-05-06"})")).fetchedAt(), QDate(2024, 5, 6).startOfDay());
}

TEST(BookModels, DesignDefaultsAndScalars)
{
    const PrintReportsInfo info(reply(R"({"List":[{"Rid":"3","LayoutJson":"{}"}],"Adopted":3,
        "Scalars":{"seller.name":"Acme","n":5,"r":2.0,"none":null,"flag":true}})"));
    ASSERT_EQ(info.list().size(), 1);
    const PrintReportItem design = info.list()[0];
    EXPECT_EQ(design.rid(), 3);
    // The design gives only an id and a layout, so paper size, orientation and the four margins
    // come from the defaults.
    EXPECT_EQ(design.paperSize(), "A4");
    EXPECT_EQ(design.orientation(), 0);
    for (double margin : {design.marginTop(), design.marginBottom(), design.marginLeft(), design.marginRight()})
        EXPECT_EQ(margin, 10.0);
    EXPECT_EQ(design.layoutJson(), QString("{}"));
    // Scalars come back as pairs in the order of the reply, each value turned into text: 2.0 keeps
    // its decimal, null becomes an empty text and true becomes "true".
    const QList<std::pair<QString, QString>> expected{
        {"seller.name", "Acme"}, {"n", "5"}, {"r", "2.0"}, {"none", ""}, {"flag", "true"}};
    EXPECT_EQ(info.scalars(), expected);

    const PrintReportsInfo bare(reply("{}"));
    EXPECT_TRUE(bare.scalars().isEmpty());
    // An empty Scalars object is now stored in the reply, although it was not sent.
    EXPECT_EQ(bare.js.encode(), R"({"Scalars":{}})");
}

TEST(BookModels, LedgerDesignsFromTheReportList)
{
    const PrintReportsInfo designs = PrintReportsInfo::ofReportList(
        reply(R"({"List":[{"RID":"4","RName":"A4","IsDefault":1},{"RID":5}]})"));
    // The list is rebuilt with its own keys and types: RID "4" becomes Rid 4, RName becomes Name
    // and IsDefault 1 becomes true. Missing values are filled in, and a reply without ok gives Ok
    // false.
    EXPECT_EQ(designs.js.encode(),
              R"({"Ok":false,"List":[{"Rid":4,"Name":"A4","IsDefault":true},{"Rid":5,"Name":"","IsDefault":false}]})");
    EXPECT_TRUE(PrintReportsInfo::ofReportList(reply(R"({"ok":true,"List":[]})")).ok());
    EXPECT_EQ(PrintReportsInfo::ofReportList(std::nullopt).js.encode(), R"({"Ok":false,"List":[]})");
}

TEST(TransferModels, BookDefaultsAndBits)
{
    const TransferBookInfo bare(reply("{}"));
    // prz falls back to 1, not 0, when the reply does not give it.
    EXPECT_EQ(bare.prz(), 1);
    EXPECT_EQ(bare.book(), "A");
    EXPECT_FALSE(bare.sameUserAllowed());
    EXPECT_FALSE(bare.noPriceEdit());
    const TransferBookInfo both(reply(R"({"Opt1":1073758208,"Prz":3,"Book":"B"})")); // bits 14 and 30
    EXPECT_TRUE(both.sameUserAllowed());
    EXPECT_TRUE(both.noPriceEdit());
    EXPECT_EQ(both.prz(), 3);
}

TEST(TransferModels, TransferHeaderAndLines)
{
    // An absent header and one that is mere text both give std::nullopt.
    EXPECT_EQ(TransferDoc(reply(R"({"Lines":[]})")).header(), std::nullopt);
    EXPECT_EQ(TransferDoc(reply(R"({"Header":"x"})")).header(), std::nullopt);
    const TransferDoc doc(reply(R"({"Header":{"Num":"T-1","IsDelete":1},"Lines":[{"Unit":3,"Cu":0},
        {"Unit":0},{"Unit":2,"Cu":6},{}]})"));
    ASSERT_TRUE(doc.header());
    EXPECT_EQ(doc.header()->s("num"), "T-1");
    const QList<Js> lines = doc.lines();
    ASSERT_EQ(lines.size(), 4);
    // Expected results line by line. The first has Unit 3 but Cu 0: the unusable factor reads 1
    // and the unit falls back to 1 with it, so unit 3 is not paired with a factor that isn't its
    // own. Only the third line, 2 with 6, is kept as sent.
    const qint64 units[] = {1, 1, 2, 1};
    const double factors[] = {1.0, 1.0, 6.0, 1.0};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(TransferDoc::lineUnit(lines[k]), units[k]) << k;
        EXPECT_EQ(TransferDoc::lineCu(lines[k]), factors[k]) << k;
    }
    const TransferRow row(reply(R"({"Rid":"12","DState":3,"Total":"99.5","IsPending":1})"));
    EXPECT_EQ(row.rid(), 12);
    EXPECT_EQ(row.total(), 99.5);
    const TransferUsersInfo users(reply(R"({"Users":[{"Id":"2","Name":"Ali"}]})"));
    // This id is read as a number, unlike the text ids of the catalogue lists.
    EXPECT_EQ(users.users()[0].id(), 2);
}

TEST(ServiceModels, WritesReachTheCachedVisit)
{
    const Js cached = reply(R"({"Visit":{"VisNo":"V-1","VisStatus":1,"Steps":[{"StepID":1,"StepNo":0}]},
        "Depts":[{"Value":"4","Text":"Lab"}]})");
    const SrvVisitDataResp data(cached);
    ASSERT_TRUE(data.visit());
    // The copied view still points into cached, so the writes below reach the reply itself.
    const SrvVisitInfo visit = *data.visit();
    visit.visStatus(2);
    visit.markSigned();
    // The visit has no Photos, so rawList() creates the list and stores it in the visit. Asking
    // again as "photos" must return that same list, or the photo added here would be lost.
    const JsonListPtr photos = visit.rawList(u"Photos");
    Js photo;
    photo.set("AtID", 0);
    photo.set("FileName", "photo.jpg");
    photos->push_back(photo.map());
    EXPECT_EQ(visit.rawList(u"photos"), photos);

    // Wraps the cached object from scratch, which proves the status, signature and photo were
    // stored in the data and not in the first view.
    const SrvVisitInfo again = *SrvVisitDataResp(Js(cached.map())).visit();
    EXPECT_EQ(again.visStatus(), 2);
    EXPECT_TRUE(again.hasSign());
    ASSERT_EQ(again.photos().size(), 1);
    EXPECT_EQ(again.photos()[0].fileName(), QString("photo.jpg"));
    EXPECT_EQ(again.steps()[0].stepNo(), 0);
    EXPECT_EQ(data.depts()[0].value(), QString("4"));
    // VisNo exists but is text, so asking for it as a list throws instead of replacing it.
    EXPECT_THROW(visit.rawList(u"VisNo"), TypeError);
}

TEST(ServiceModels, VisitOnlyFromAnObject)
{
    EXPECT_EQ(SrvVisitDataResp(reply(R"({"Visit":"gone","Message":"no"})")).visit(), std::nullopt);
    EXPECT_EQ(SrvVisitDataResp(reply("{}")).visit(), std::nullopt);
    const SrvVisitsResp list(reply(R"({"Rows":[{"VisID":"8","Status":2}]})"));
    const SrvVisitRow row = list.rows()[0];
    // Writing through a row changes the list it came from: Status is replaced in its place and
    // StatusText is added at the end. VisID, which was not written, remains text.
    row.status(3);
    row.statusText("Done");
    EXPECT_EQ(list.js.encode(), R"({"Rows":[{"VisID":"8","Status":3,"StatusText":"Done"}]})");
    EXPECT_TRUE(SrvProfileResp(reply(R"({"ok":1,"isTech":"TRUE"})")).isTech());
    EXPECT_EQ(VisitRow(reply(R"({"Vid":-12,"State":"2"})")).state(), 2);
}

TEST(FigureModels, MissingFiguresReadZeroAndPricesStayText)
{
    const DashboardMetrics metrics(reply(R"({"SaleCount":"4","SaleCountTot":120.5,"vreceivecount":2})"));
    EXPECT_EQ(metrics.saleCount(), 4);
    EXPECT_EQ(metrics.saleCountTot(), 120.5);
    EXPECT_EQ(metrics.vReceiveCount(), 2);
    // Figures missing from the reply read 0, for counts and totals alike.
    EXPECT_EQ(metrics.retSaleCount(), 0);
    EXPECT_EQ(metrics.saleOrderCountTot(), 0.0);
    EXPECT_EQ(DailyIncomeMetrics(reply(R"({"Sale":10,"SaleRet":"2.5"})")).saleRet(), 2.5);
    const DailyMoveRow move(reply(R"({"Tp":22,"Net":"15","IsDelete":1})"));
    EXPECT_EQ(move.net(), 15.0);
    EXPECT_TRUE(move.isDelete());
    // A price is passed on as text: 12.5 and 12 gain no extra decimals, and "1,200.00" keeps its
    // separator. Code that needs to calculate with it must parse it first.
    EXPECT_EQ(SerialDashRow(reply(R"({"Price":12.5})")).price(), QString("12.5"));
    EXPECT_EQ(SerialDashRow(reply(R"({"Price":12})")).price(), QString("12"));
    EXPECT_EQ(SerialReportRow(reply(R"({"Price":"1,200.00","QtyIn":1})")).price(), QString("1,200.00"));
}

} // namespace
