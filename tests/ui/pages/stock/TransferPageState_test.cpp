/*
 * Tests the state behind a single transfer: loading it to send, receive or view, editing and
 * scanning its lines, validating it, and saving it to the server or the offline queue. opened()
 * runs init and load and keeps the notice that load gives. readySend() goes on from there to a new
 * transfer that passes validation, and TransferLinesTest starts from that one with its lines
 * removed. Most tests change one thing in such a state, run the task to its end and compare the
 * fields, the notice or the body last posted.
 */
#include "ui/pages/stock/TransferPageState.h"

#include "data/LocalStore.h"
#include "net/Json.h"
#include "net/JsonObject.h"
#include "support/FakeClock.h"
#include "sync/AccGuard.h"
#include "sync/SyncService.h"
#include "ui/pages/stock/StockSession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace test_support;

namespace {

constexpr qint64 transferBook = 17;

QString key(const char *name) { return L::t(QString::fromLatin1(name)); }

class TransferStateTest : public StockSessionTest {
protected:
    // Document id 0 opens a new transfer of the given book, while another id reads an existing
    // one. Each call overwrites notice, so it must be checked before the next transfer is opened.
    std::shared_ptr<TransferPageState> opened(qint64 docId, std::optional<qint64> prop = std::nullopt,
                                              const QString &bookName = {})
    {
        auto state = std::make_shared<TransferPageState>(docId, prop, bookName);
        state->init();
        notice = runTask(state->load());
        return state;
    }

    // A new transfer of the demo book from store 2 to store 1 through the
    // transit store 3, to the sales rep.
    std::shared_ptr<TransferPageState> readySend()
    {
        auto state = opened(0, transferBook, QStringLiteral("Main"));
        // These are positions in storeIds, which is 1, 2, 3 here: position 1 is store 2 and
        // position 0 is store 1, the reverse of what the book proposes.
        state->fromIdx = 1;
        state->toIdx = 0;
        // load() resolved the accounts for the book's own direction. After the swap they must be
        // looked up again, which turns the credit account from 1401 into 1402 and the receiving
        // one from 1402 into 1401.
        runTask(state->_resolveAccounts());
        TrnLine line;
        line.mid = 5;
        line.uid = 2;
        line.name = QStringLiteral("Tea");
        line.num = QStringLiteral("625");
        line.code = QStringLiteral("IT-5");
        line.unitName = QStringLiteral("box");
        line.qty = 2;
        line.price = 7.5;
        // The line names no stores of its own, so the payload gives it the transfer's. Its total
        // is 2 × 7.5 = 15.
        state->lines = {line};
        return state;
    }

    // An empty array means that no transfer has been posted yet.
    QByteArray lastSaved() const
    {
        const auto sent = server.requestsTo("Documents/SaveDataInvoice");
        return sent.empty() ? QByteArray() : sent.back().bodyBytes();
    }

    // What the last opened() got from load: empty when the transfer opened normally, otherwise the
    // message to show and whether the screen closes.
    std::optional<TransferNotice> notice;
};

TEST_F(TransferStateTest, AnExistingTransfersModeFollowsItsReceiverAndState)
{
    // The signed-in user is 1 in each case. Receiving needs that user as TUserId and an IsDelete
    // of 0 or none at all; a locked transfer or another receiver, 0 and -1 included, gives the
    // view mode.
    struct Case {
        const char *header;
        TransferMode mode;
    } cases[] = {
        {R"({"TUserId":1,"IsDelete":0})", TransferMode::Receive},
        {R"({"TUserId":1,"IsDelete":2})", TransferMode::View},
        {R"({"TUserId":1})", TransferMode::Receive},
        {R"({"TUserId":0,"IsDelete":0})", TransferMode::View},
        {R"({"TUserId":-1,"IsDelete":0})", TransferMode::View},
        {R"({"TUserId":2,"IsDelete":0})", TransferMode::View},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TransferPageState::modeOf(Js::parse(QByteArray(c.header)), 1), c.mode) << c.header;
}

TEST_F(TransferStateTest, DocumentLinesReadTheirStoresCrosswiseAndMendUnitsAndFactors)
{
    const TrnLine read = TrnLine::fromDoc(Js::parse(
        R"({"Mid":4,"Unit":2,"Cu":12,"Quant":3,"QtyDelivery":1.5,"Price":2.25,"WidIn":7,"WidOut":8,"Note":"n"})"));
    EXPECT_EQ(read.wid, 7) << "the from store comes from WidIn";
    EXPECT_EQ(read.widIn, 8) << "the to store comes from WidOut";
    EXPECT_EQ(read.unit, 2);
    EXPECT_DOUBLE_EQ(read.cu, 12);
    EXPECT_DOUBLE_EQ(read.delivered, 1.5);
    EXPECT_EQ(read.lineNote, "n");

    // A factor of zero, below zero or missing becomes 1. A missing quantity counts as 1 too, but a
    // stated 0 stays 0, as the last case shows.
    struct Case {
        const char *line;
        qint64 unit;
        double cu, qty;
    } cases[] = {
        {R"({"Unit":3,"Cu":0})", 1, 1, 1},
        {R"({"Unit":0})", 1, 1, 1},
        {R"({"Cu":-2,"Quant":0})", 1, 1, 0},
    };
    for (const Case &c : cases) {
        const TrnLine line = TrnLine::fromDoc(Js::parse(QByteArray(c.line)));
        EXPECT_EQ(line.unit, c.unit) << c.line;
        EXPECT_DOUBLE_EQ(line.cu, c.cu) << c.line;
        EXPECT_DOUBLE_EQ(line.qty, c.qty) << c.line;
    }
}

TEST_F(TransferStateTest, AnExistingTransferOpensInTheModeItsHeaderGives)
{
    // Rid 7004 is addressed to the admin and still open, 7002 to the admin but
    // locked, 7003 to the rep.
    auto receiving = opened(7004);
    ASSERT_FALSE(notice);
    EXPECT_EQ(receiving->mode, TransferMode::Receive);
    EXPECT_EQ(receiving->title, key("trn.recvTitle") + " 304");
    EXPECT_EQ(receiving->subtitle, key("trn.recvHint"));
    EXPECT_TRUE(receiving->loaded);
    EXPECT_FALSE(receiving->busy);
    EXPECT_TRUE(receiving->showDoc);
    // No book was passed to opened(), so this one comes from the document.
    EXPECT_EQ(receiving->prop, transferBook);
    EXPECT_EQ(receiving->storeIds, (QList<qint64>{1, 2, 3}));
    // The header gives from store 2 and to store 1, while the first line, read crosswise, has 1
    // and 2. The two are kept apart and not matched to each other.
    EXPECT_EQ(receiving->_fromStore(), 2);
    EXPECT_EQ(receiving->_toStore(), 1);
    EXPECT_EQ(receiving->_pickerUserId(), 1);
    EXPECT_EQ(receiving->debitAcc, 1403) << "an existing transfer keeps its header's accounts";
    EXPECT_EQ(receiving->recAcc, 1401);
    // The name stays empty because the credit account is taken from the header as it is, without
    // the lookup that a new transfer makes.
    EXPECT_TRUE(receiving->creditName.isEmpty());
    EXPECT_EQ(receiving->_wayStore(), 3);
    ASSERT_EQ(receiving->lines.size(), 2);
    EXPECT_EQ(receiving->lines[0].wid, 1) << "the demo line's WidIn";
    EXPECT_EQ(receiving->lines[0].widIn, 2);

    // This one and the next both open for viewing, so it is the subtitle that tells a locked
    // transfer from one meant for somebody else.
    auto locked = opened(7002);
    EXPECT_EQ(locked->mode, TransferMode::View);
    EXPECT_EQ(locked->title, key("trn.doc") + " 302");
    EXPECT_EQ(locked->subtitle, key("trn.lockedHint"));

    auto others = opened(7003);
    EXPECT_EQ(others->mode, TransferMode::View);
    EXPECT_EQ(others->subtitle, key("trn.viewHint"));
}

TEST_F(TransferStateTest, AHeaderWithoutNumberIsTitledByIdAndAMissingTransferClosesTheScreen)
{
    server.script("Mobile/TransferRead",
                  fake::Answer::json(R"({"ok":true,"Header":{"TUserId":0,"PropId":17,"WithEntry":1,"Note":"x"},"Lines":[]})"));
    auto bare = opened(55);
    ASSERT_FALSE(notice);
    EXPECT_EQ(bare->title, key("trn.doc") + " 55");
    EXPECT_EQ(bare->mode, TransferMode::View);
    // WithEntry 1 in the header reads as noEntry being true, and saving such a transfer writes 1
    // under both GetWithEntry and GetNoEntry. Keep this in mind before turning either side round.
    EXPECT_TRUE(bare->noEntry);
    EXPECT_EQ(bare->note, "x");
    // The header names no from store, so no position is selected; -1 stands for that, and
    // validation refuses it.
    EXPECT_EQ(bare->fromIdx, -1);

    // The answer says ok but has no Header, which counts as a missing transfer: the notice asks to
    // close, busy drops and loaded stays false.
    server.script("Mobile/TransferRead", fake::Answer::json(R"({"ok":true,"Lines":[]})"));
    auto headless = opened(56);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->title, "error");
    EXPECT_EQ(notice->text, key("trn.none"));
    EXPECT_TRUE(notice->close);
    EXPECT_FALSE(headless->busy);
    EXPECT_FALSE(headless->loaded);
}

TEST_F(TransferStateTest, ANewTransferTakesTheBookTheNumberAndTheStoreAccounts)
{
    auto state = opened(0, transferBook, QStringLiteral("Main"));
    ASSERT_FALSE(notice);
    EXPECT_EQ(state->mode, TransferMode::Send);
    EXPECT_EQ(state->title, key("trn.newTitle") + QString::fromUtf8(" · Main"));
    EXPECT_EQ(state->subtitle, key("trn.sendHint"));
    EXPECT_FALSE(state->number.isEmpty());
    // The dash takes the number's place when none could be fetched, as in the offline case further
    // down, so online it must not appear.
    EXPECT_NE(state->number, QString::fromUtf8("—"));
    EXPECT_FALSE(state->showDoc);
    EXPECT_EQ(state->_fromStore(), 1);
    EXPECT_EQ(state->_toStore(), 2);
    EXPECT_EQ(state->_pickerUserId(), 2) << "the book's receiving user";
    EXPECT_EQ(state->_wayStore(), 3);
    EXPECT_EQ(state->branchId, 1);
    EXPECT_EQ(state->creditAcc, 1401) << "the from store's stock account";
    EXPECT_EQ(state->recAcc, 1402) << "the to store's stock account";
    EXPECT_FALSE(state->recName.isEmpty());
    EXPECT_EQ(state->debitAcc, 1403) << "the book has none: the transit store's";
    EXPECT_FALSE(state->debitName.isEmpty());
    EXPECT_TRUE(state->priceMap.has_value());
}

TEST_F(TransferStateTest, TheBookFillsMissingBranchesAndTheTransitStoreAMissingDebitAccount)
{
    // The from branch is 0 and gives way to the book's BranchId 7, while the to branch 2 is kept.
    // The zero debit account is filled in from transit store 3.
    server.script("Mobile/TransferBook",
                  fake::Answer::json(R"({"ok":true,"Book":{"Wid":3,"WidF":1,"WidT":2,"BrnF":0,"BrnT":2,"BranchId":7,)"
                                     R"("AidDebt":0,"AidCredit":5,"AidRec":6,"ToUser":9}})"));
    auto state = opened(0, transferBook);
    ASSERT_FALSE(notice);
    EXPECT_EQ(state->title, key("trn.newTitle"));
    EXPECT_EQ(state->branchId, 7);
    EXPECT_EQ(state->branchId2, 2);
    EXPECT_EQ(state->debitAcc, 1403) << "the transit store's stock account";
    EXPECT_FALSE(state->debitName.isEmpty());
    EXPECT_EQ(state->creditAcc, 1401) << "the from store's account replaces the book's 5";

    // The same book with a debit account of its own. Account 8 is kept, and its name stays empty
    // because no store lookup supplied it.
    server.script("Mobile/TransferBook",
                  fake::Answer::json(R"({"ok":true,"Book":{"Wid":3,"WidF":1,"WidT":2,"AidDebt":8,"AidCredit":5}})"));
    auto kept = opened(0, transferBook);
    EXPECT_EQ(kept->debitAcc, 8) << "the transit store's account only fills a missing one";
    EXPECT_TRUE(kept->debitName.isEmpty());
    // Back to the first state, whose book names user 9 as receiver. That user is not in the list,
    // so nobody is selected instead of somebody else.
    EXPECT_EQ(state->userIdx, -1) << "user 9 is not offered";
}

TEST_F(TransferStateTest, WithoutABookANewTransferClosesAndOfflineItsNumberIsADash)
{
    // No book has Prop 99, so there is nothing to start a new transfer from and the screen has to
    // close.
    opened(0, 99);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text, key("trn.noBooks"));
    EXPECT_TRUE(notice->close);

    // This online opening has to come first, because it is what puts the book on the device;
    // without it the offline one below would have no book to read.
    opened(0, transferBook);
    AppSession::setOffline(true);
    auto offline = opened(0, transferBook);
    ASSERT_FALSE(notice) << "the book read online before is kept on the device";
    EXPECT_EQ(offline->number, QString::fromUtf8("—"));
}

TEST_F(TransferStateTest, StoresThatAreNotNumbersAreLeftOutAndOneWithoutIdIsZero)
{
    // Three kinds of id in one list: x is not a number and drops out, the missing one becomes 0,
    // and the 4 is read in spite of the spaces around it.
    server.script("Mobile/Essentials", fake::Answer::json(R"({"ok":true,"Stocks":[{"Id":"x","Name":"X"},)"
                                                          R"({"Name":"None"},{"Id":" 4 ","Name":"Four"}]})"));
    TransferPageState state(0, transferBook, {});
    runTask(state._loadStores());
    EXPECT_EQ(state.storeIds, (QList<qint64>{0, 4}));
    EXPECT_EQ(state.storeNames.value(4), "Four");
}

TEST_F(TransferStateTest, OnlyAdministratorsAndMainUsersSeeThemselvesAmongReceivers)
{
    TransferPageState state(0, transferBook, {});
    runTask(state._loadUsers());
    ASSERT_EQ(state.users.size(), 2);
    EXPECT_EQ(state._pickUsers().size(), 2) << "the admin";

    // The users loaded above stay in the state. The filter looks at the session on each call, so
    // after the change of user the same two entries shrink to one, with the rep left out.
    AppSession::signOut();
    signInWithKey("rep1", "1111", "77");
    const QList<TransferUserItem> offered = state._pickUsers();
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered[0].id(), 1);
}

TEST_F(TransferStateTest, ValidationReportsTheFirstFailingCheckInOrder)
{
    // The rows follow the order of the checks. Two of them break a later rule as well: with
    // neither lines nor stores the answer must be trn.needLines, and with equal stores and no book
    // it must be trn.sameStore. Swapping two checks in _validate would show up here.
    struct Case {
        const char *what;
        std::function<void(TransferPageState &)> change;
        const char *expected; // nothing when it passes
        std::optional<QString> arg = std::nullopt;
    } cases[] = {
        {"ready", [](TransferPageState &) {}, nullptr},
        {"no lines", [](TransferPageState &s) { s.lines.clear(); s.storeIds.clear(); }, "trn.needLines"},
        {"no stores", [](TransferPageState &s) { s.storeIds.clear(); }, "trn.noStores"},
        {"no to store", [](TransferPageState &s) { s.toIdx = -1; }, "trn.needStores"},
        {"same stores before the transit", [](TransferPageState &s) { s.toIdx = s.fromIdx; s.book.reset(); },
         "trn.sameStore"},
        {"no transit", [](TransferPageState &s) { s.book.reset(); }, "trn.needWay"},
        {"no receiver", [](TransferPageState &s) { s.userIdx = -1; }, "trn.needToUser"},
        {"oneself", [](TransferPageState &s) { s.userIdx = 0; }, "trn.sameUser"},
        {"no account", [](TransferPageState &s) { s.recAcc = 0; }, "trn.needAccs"},
        {"no total", [](TransferPageState &s) { s.lines[0].price = 0; }, "trn.needTotal"},
        {"no entry needs no accounts or total",
         [](TransferPageState &s) { s.noEntry = true; s.recAcc = 0; s.lines[0].price = 0; }, nullptr},
    };
    auto ready = readySend();
    // The case called oneself selects position 0, so it tests what it says only while the
    // signed-in user stands there.
    ASSERT_EQ(ready->_pickUsers()[0].id(), 1) << "the admin is offered first";
    for (const Case &c : cases) {
        // Each case changes its own copy, so nothing it breaks carries over to the next one.
        TransferPageState state = *ready;
        c.change(state);
        const std::optional<QString> got = state._validate();
        // A null expectation means that validation must pass. In the other branch a dash stands
        // for an unexpected pass, so it cannot be mistaken for a message.
        if (!c.expected)
            EXPECT_FALSE(got) << c.what << ": " << got.value_or("").toStdString();
        else
            EXPECT_EQ(got.value_or("-"), key(c.expected)) << c.what;
    }
}

TEST_F(TransferStateTest, ABookThatAllowsItLetsTheSenderReceiveHisOwnTransfer)
{
    // The book's receiver is user 1, the signed-in admin, which the table above refuses with
    // trn.sameUser; with this book's Opt1 it passes. The three stores differ, so no other store
    // check gets in the way.
    server.script("Mobile/TransferBook",
                  fake::Answer::json(R"({"ok":true,"Book":{"Wid":1,"WidF":2,"WidT":3,"AidDebt":1401,"ToUser":1,)"
                                     R"("Opt1":1073741824}})"));
    auto state = opened(0, transferBook);
    // A line with nothing but a price is enough, as its default quantity already gives a total
    // above zero.
    state->lines = {TrnLine{}};
    state->lines[0].price = 1;
    EXPECT_EQ(state->_pickerUserId(), 1);
    EXPECT_FALSE(state->_validate());
}

TEST_F(TransferStateTest, AReceivedQuantityAboveTheSentOneNamesTheFirstSuchLine)
{
    auto state = opened(7004);
    ASSERT_EQ(state->mode, TransferMode::Receive);
    EXPECT_FALSE(state->_validate()) << "nothing received yet passes";
    state->lines.append(state->lines[0]);
    state->lines[2].name = QStringLiteral("later");
    state->lines[1].delivered = state->lines[1].qty + 1;
    state->lines[2].delivered = state->lines[2].qty + 1;
    EXPECT_EQ(state->_validate().value_or(""), L::f("trn.overQty", {state->lines[1].name}));
    // Sets each received quantity to the sent one, which also takes back the two excesses: 6 + 12
    // and 6 again for the copied line make 24.
    state->_receiveAll();
    EXPECT_FALSE(state->_validate());
    EXPECT_DOUBLE_EQ(state->_deliveredTotal(), 6 + 12 + 6);
}

TEST_F(TransferStateTest, ASentTransferReachesTheServerInItsExactForm)
{
    // Pinned before the transfer is opened, since the body compared below contains the date
    // 2026-03-14.
    FakeClock clock(QDateTime(QDate(2026, 3, 14), QTime(9, 30)));
    auto state = readySend();
    state->note = QStringLiteral("van 2");
    state->lines.append(state->lines[0]);
    // The second line gets a store of its own and keeps it in the payload, while the first one,
    // without any, goes out with the transfer's store 2. The totals are 15 and 0.5 × 7.5 = 3.75,
    // together 18.75.
    state->lines[1].wid = 3;
    state->lines[1].qty = 0.5;
    const std::optional<TransferNotice> saved = runTask(state->_save());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->title, "done") << saved->text.toStdString();
    EXPECT_TRUE(saved->close);
    EXPECT_FALSE(state->saving);
    // The body is compared as text and not as parsed JSON, so the order of the keys and the form
    // of the numbers count too, such as 2.0 for a whole quantity. The marks between @ signs are
    // filled in below.
    const QByteArray golden = R"({"GetTp":31,"GetIType":31,"GetIID":0,"GetPropID":17,"GetINum":"@NUMBER@",)"
        R"("GetIDate":"2026-03-14","GetIDoc":"","GetBook":"A","GetCID":1,"GetRate":1,"GetNote":"van 2",)"
        R"("GetTotal":18.75,"GetLTotal":18.75,"GetMTotal":18.75,"GetMatTotal":18.75,"GetMatCnt":2,)"
        R"("GetFromStore":2,"GetToStore":1,"GetWid":3,"GetBranchID":1,"GetBranchID2":1,"GetWithEntry":0,)"
        R"("GetNoEntry":0,"GetDebt":1403,"GetCredit":1402,"GetAccDebt":1403,"GetAccCredit":1402,"GetAIDNum":1401,)"
        R"("MatsLS":[@LINE1@,@LINE2@],"GetFUserID":1,"GetTUserID":2,"GetTUserID2":0,"GetIsPending":1,"GetHowBill":0})";
    const QByteArray line = R"({"GetMID":5,"GetANa":"Tea","GetNum":"625","GetCode":"IT-5","GetUnitName":"box",)"
        R"("GetUID":2,"GetUnit":1,"GetCu":1.0,"GetOrd":@ORD@,"GetQuant":@QTY@,"QtyDelivery":0.0,"GetPrice":7.5,)"
        R"("GetMyPrice":7.5,"GetTotal":@TOTAL@,"GetWID":@WID@,"GetWidIn":1,"GetNote":"","LnGuid":"","SourceInv":"",)"
        R"("IIDSource":0,"GetOOid":0,"GetSubCode":"","GetSubCodeID":0,"GetExpDate":"","GetXCenter":"","GetLic":0,)"
        R"("GetSupID":0,"GetLoc":"","GetuRate":0.0,"GetPrice1":0.0,"GetMPrice":0.0,"GetLPrice":0.0,)"
        R"("GetProjID1":0,"GetProjID2":0})";
    // replace() changes the array in place, so it works on copies; the line's pattern is copied
    // twice, once for each line.
    QByteArray expected = golden;
    expected.replace("@NUMBER@", state->number.toUtf8())
        .replace("@LINE1@", QByteArray(line).replace("@ORD@", "1").replace("@QTY@", "2.0").replace("@TOTAL@", "15.0").replace("@WID@", "2"))
        .replace("@LINE2@", QByteArray(line).replace("@ORD@", "2").replace("@QTY@", "0.5").replace("@TOTAL@", "3.75").replace("@WID@", "3"));
    EXPECT_EQ(lastSaved().toStdString(), expected.toStdString());
}

TEST_F(TransferStateTest, AReceivedTransferCopiesItsHeaderIntoThePayload)
{
    auto state = opened(7004);
    // Without this the received quantities would go out as zero, and the QtyDelivery of 12 checked
    // below comes from here.
    state->_receiveAll();
    const std::optional<TransferNotice> saved = runTask(state->_save());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->title, "done") << saved->text.toStdString();
    const QJsonObject sent = QJsonDocument::fromJson(lastSaved()).object();
    EXPECT_EQ(sent.value("GetIID").toInteger(), 7004);
    EXPECT_EQ(sent.value("GetINum").toString(), "304");
    EXPECT_EQ(sent.value("GetFromStore").toInteger(), 2) << "the header's stores";
    EXPECT_EQ(sent.value("GetToStore").toInteger(), 1);
    EXPECT_EQ(sent.value("GetFUserID").toInteger(), 2) << "the header's sender, not the signed-in user";
    EXPECT_EQ(sent.value("GetTUserID").toInteger(), 1);
    EXPECT_EQ(sent.value("MyVersion").toString(), "3.1");
    // Here it matters that the header's keys are present at all, so their values are not compared.
    for (const char *copied : {"GetTUserID2", "GetIsPending", "GetHowBill", "GetOrderID", "GetRetInv_ID", "GetMyNum",
                               "GetDrem", "XCenter", "AgentName"})
        EXPECT_TRUE(sent.contains(copied)) << copied;
    const QJsonArray lines = sent.value("MatsLS").toArray();
    ASSERT_EQ(lines.size(), 2);
    // A line's stores go back the way they were read, WidIn as GetWID and WidOut as GetWidIn, and
    // so stand opposite to the header's 2 and 1.
    EXPECT_EQ(lines[0].toObject().value("GetWID").toInteger(), 1) << "the line's WidIn";
    EXPECT_EQ(lines[0].toObject().value("GetWidIn").toInteger(), 2) << "the line's WidOut";
    EXPECT_EQ(sent.value("GetWid").toInteger(), 3) << "the header's transit store";
    EXPECT_EQ(sent.value("GetAccCredit").toInteger(), 1402);
    EXPECT_DOUBLE_EQ(lines[1].toObject().value("QtyDelivery").toDouble(), 12);
    // QJsonObject does not keep the order in which keys were written, so the order is checked by
    // their positions in the raw bytes.
    const QByteArray raw = lastSaved();
    EXPECT_LT(raw.indexOf("\"MatsLS\""), raw.indexOf("\"GetFUserID\"")) << "mode keys follow the lines";
    EXPECT_LT(raw.indexOf("\"GetHowBill\""), raw.indexOf("\"GetOrderID\""));
    EXPECT_LT(raw.indexOf("\"XCenter\""), raw.indexOf("\"AgentName\""));
}

TEST_F(TransferStateTest, OneAccountOnBothSidesIsRefusedBeforeAnythingIsSent)
{
    auto state = readySend();
    // Both sides are now account 1402. With the debit name cleared, the message can take the name
    // only from the credit side.
    state->debitAcc = state->creditAcc;
    state->debitName.clear();
    const std::optional<TransferNotice> refused = runTask(state->_save());
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->title, "warn");
    ASSERT_FALSE(state->creditName.isEmpty());
    EXPECT_EQ(refused->text, AccGuard::message("acc.sameSave", 1402, state->creditName)) << "named by the other side";
    EXPECT_FALSE(refused->close);
    EXPECT_EQ(server.countOf("Documents/SaveDataInvoice"), 0);
    EXPECT_FALSE(state->saving);

    // Without an entry the accounts do not matter, so the same state now saves. This also shows
    // that the refusal left nothing behind to block a second try.
    state->noEntry = true;
    const std::optional<TransferNotice> saved = runTask(state->_save());
    ASSERT_TRUE(saved && saved->close);
    const QJsonObject sent = QJsonDocument::fromJson(lastSaved()).object();
    for (const char *account : {"GetDebt", "GetCredit", "GetAccDebt", "GetAccCredit", "GetAIDNum"})
        EXPECT_EQ(sent.value(account).toInteger(-1), 0) << account;
    EXPECT_EQ(sent.value("GetWithEntry").toInteger(), 1);
    EXPECT_EQ(sent.value("GetNoEntry").toInteger(), 1);
}

TEST_F(TransferStateTest, AnOfflineTransferIsQueuedAndPushedOnce)
{
    auto state = readySend();
    // Switched after readySend(), which still needs the server for the book, the number and the
    // accounts.
    AppSession::setOffline(true);
    const std::optional<TransferNotice> queued = runTask(state->_save());
    ASSERT_TRUE(queued);
    EXPECT_EQ(queued->title, "pos.savedLocal");
    EXPECT_TRUE(queued->close);
    const QList<PendingOp> ops = runTask(LocalStore::pending(AppSession::scope()));
    ASSERT_EQ(ops.size(), 1);
    EXPECT_EQ(ops[0].kind, "invoice");
    EXPECT_EQ(ops[0].tp, 31);
    EXPECT_EQ(ops[0].prop, transferBook);
    EXPECT_EQ(ops[0].descr, key("trn.newTitle") + ' ' + state->number);
    EXPECT_DOUBLE_EQ(ops[0].total, 15);
    EXPECT_EQ(server.countOf("Documents/SaveDataInvoice"), 0);

    AppSession::setOffline(false);
    // With the automatic sync off, the two calls below are the ones that push, and the count says
    // something about them.
    SyncService::setAutoEnabled(false);
    runTask(SyncService::trySync());
    // The second run must find the queue empty; an entry left there after the first would be
    // posted twice.
    runTask(SyncService::trySync());
    EXPECT_EQ(server.countOf("Documents/SaveDataInvoice"), 1);
    EXPECT_TRUE(runTask(LocalStore::pending(AppSession::scope())).isEmpty());
}

TEST_F(TransferStateTest, ASecondSaveWhileOneRunsStartsNothing)
{
    auto state = readySend();
    // The task runs up to its first wait as soon as it is called, so saving is already set when
    // the second save asks.
    QCoro::Task<std::optional<TransferNotice>> first = state->_save();
    EXPECT_TRUE(state->saving);
    // The empty result means that there is no notice to show, neither success nor error, while the
    // first save goes on to post its one document.
    EXPECT_FALSE(runTask(state->_save()));
    ASSERT_TRUE(runTask(std::move(first)));
    EXPECT_EQ(server.countOf("Documents/SaveDataInvoice"), 1);
}

TEST_F(TransferStateTest, OnlyASavedOrQueuedAnswerCountsAsSuccess)
{
    // Success needs ok together with an id or the Queued flag: ok with id 0 and not queued is an
    // error, and so is id 4 without ok. A message from the server replaces the standard text,
    // while an empty one falls back to the text for the mode.
    struct Case {
        const char *answer; // nothing: no answer at all
        TransferMode mode;
        const char *title;
        QString text;
        bool close;
    } cases[] = {
        {R"({"ok":true,"Id":0,"Queued":false})", TransferMode::Send, "error", key("svc.unexpected"), false},
        {R"({"ok":false,"Id":4,"Message":"refused"})", TransferMode::Send, "error", "refused", false},
        {nullptr, TransferMode::Send, "error", key("svc.unexpected"), false},
        {R"({"ok":true,"Id":4})", TransferMode::Send, "done", key("trn.saved"), true},
        {R"({"ok":true,"Id":4,"Message":""})", TransferMode::Receive, "done", key("trn.savedRecv"), true},
        {R"({"ok":true,"Id":0,"Queued":true})", TransferMode::Send, "pos.savedLocal", key("trn.saved"), true},
        {R"({"ok":true,"Id":9,"Message":"Saved 9"})", TransferMode::Receive, "done", "Saved 9", true},
    };
    for (const Case &c : cases) {
        // A null text becomes an empty optional, which stands for a save that got no answer.
        const std::optional<SaveResponse> answer =
            c.answer ? std::optional<SaveResponse>(SaveResponse(Js::parse(QByteArray(c.answer)))) : std::nullopt;
        const TransferNotice got = TransferPageState::_saveOutcome(answer, c.mode);
        EXPECT_EQ(got.title, c.title) << (c.answer ? c.answer : "none");
        EXPECT_EQ(got.text, c.text) << (c.answer ? c.answer : "none");
        EXPECT_EQ(got.close, c.close) << (c.answer ? c.answer : "none");
    }
}

}

namespace {

PosItem posItem(const char *json) { return PosItem(Js::parse(QByteArray(json))); }

// Starts each test from a transfer that is ready to send but has no lines; the stores 2 and 1, the
// accounts and the book stay set.
class TransferLinesTest : public TransferStateTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since readySend() already talks to the server.
        TransferStateTest::SetUp();
        state = readySend();
        state->lines.clear();
    }

    std::shared_ptr<TransferPageState> state;
};

TEST_F(TransferLinesTest, LinesMergeByItemAndUnitAndTakeTheTransfersStores)
{
    const PosItem piece = posItem(R"({"GetMID":9,"GetUID":1,"GetCu":0,"GetUnit":2,"GetPrice":3,"GetCode":"C9"})");
    const PosItem carton = posItem(R"({"GetMID":9,"GetUID":2,"GetCu":12,"GetPrice":30})");
    // True means a new line. The second call returns false because it adds to that line, and the 5
    // is ignored, so the quantity goes from 1 to 2. The carton has the same item but another unit
    // id and gets its own line.
    EXPECT_TRUE(state->_addItem(piece, "Nine"));
    EXPECT_FALSE(state->_addItem(piece, "Nine", 5)) << "a quantity counts only for a unit scan";
    EXPECT_TRUE(state->_addItem(carton, "Nine"));
    ASSERT_EQ(state->lines.size(), 2);
    const TrnLine &first = state->lines[0];
    EXPECT_DOUBLE_EQ(first.qty, 2);
    EXPECT_EQ(first.unit, 1) << "a new line starts in unit 1 whatever the item says";
    EXPECT_DOUBLE_EQ(first.cu, 1);
    EXPECT_EQ(first.code, "C9");
    EXPECT_EQ(first.wid, 2);
    EXPECT_EQ(first.widIn, 1);
    EXPECT_DOUBLE_EQ(state->lines[1].cu, 12);
    // The item has two lines with 2 and 1 pieces; the badge shows the first line's quantity and
    // not the sum of 3.
    EXPECT_EQ(state->_badgeOf(9), "2") << "the first line of the item";
    EXPECT_EQ(state->_badgeOf(10), "");

    // The last argument marks a unit scan, so here the quantity counts: 1 + 12 = 13.
    EXPECT_FALSE(state->_addItem(carton, "Nine", 12, true));
    EXPECT_DOUBLE_EQ(state->lines[1].qty, 13);

    // A copy is switched to viewing, so the fixture's own state stays in send mode.
    TransferPageState viewing = *state;
    viewing.mode = TransferMode::View;
    EXPECT_FALSE(viewing._addItem(piece, "Nine"));
    EXPECT_DOUBLE_EQ(viewing.lines[0].qty, 2);
}

TEST_F(TransferLinesTest, ALinesPriceComesFromTheBooksListThenTheItem)
{
    // The book's list has 4.5 for item 1 and 0 for item 2. A zero counts as no price, so item 2
    // falls back to its own GetPrice 3, and item 3, with no price there either, to GetSalePrice 2.
    state->priceMap = Data::Amounts{{1, 4.5}, {2, 0}};
    struct Case {
        const char *item;
        double price;
    } cases[] = {
        {R"({"GetMID":1,"GetPrice":3,"GetSalePrice":2})", 4.5},
        {R"({"GetMID":2,"GetPrice":3,"GetSalePrice":2})", 3},
        {R"({"GetMID":3,"GetPrice":0,"GetSalePrice":2})", 2},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(state->_linePrice(posItem(c.item)), c.price) << c.item;

    // The list's 4.5 would be the price on an ordinary add; the scan's 9 has to win, as it belongs
    // to the unit that was scanned.
    state->_addItem(posItem(R"({"GetMID":1,"GetPrice":9})"), "A", 3, true);
    EXPECT_DOUBLE_EQ(state->lines[0].price, 9) << "a unit scan keeps the scanned unit's price";
}

TEST_F(TransferLinesTest, AChosenUnitSetsFactorPriceAndForUnitOneTheQuantity)
{
    state->_addItem(posItem(R"({"GetMID":1001,"GetUID":1})"), "First");
    runTask(state->_loadUnitsForLine(1001, 1));
    // Refers to the entry inside the list, so no line may be added or removed while it is in use.
    TrnLine &line = state->lines[0];
    ASSERT_TRUE(line.units);
    ASSERT_EQ(line.units->size(), 2) << "the demo item has a carton";
    EXPECT_FALSE(line.unitName.isEmpty()) << "a blank unit name takes the unit of factor 1";
    EXPECT_EQ(TransferPageState::unitLoads(), 0);
    const MatUnitRow carton = line.units->at(1);

    line.qty = 3;
    // Units are chosen by name. The carton brings its factor 12, its ids and its price and leaves
    // the 3 alone, whereas going back to factor 1 below resets the quantity to 1.
    state->_chooseUnit(0, carton.name().value_or(""));
    EXPECT_DOUBLE_EQ(line.cu, 12);
    EXPECT_EQ(line.unit, 2);
    EXPECT_EQ(line.uid, 2);
    EXPECT_DOUBLE_EQ(line.price, carton.price());
    EXPECT_DOUBLE_EQ(line.qty, 3) << "factor 12 keeps the quantity";

    state->_chooseUnit(0, line.units->at(0).name().value_or(""));
    EXPECT_EQ(line.unit, 1);
    EXPECT_DOUBLE_EQ(line.qty, 1) << "factor 1 sets the quantity to 1";
}

TEST_F(TransferLinesTest, AScannedCodeAddsALineInSendModeOnly)
{
    const QString code = QStringLiteral("IT-1001");
    EXPECT_EQ(runTask(state->handleScannedCode(code)), TransferScan::Added);
    ASSERT_EQ(state->lines.size(), 1);
    EXPECT_TRUE(state->lines[0].code.compare(code, Qt::CaseInsensitive) == 0);
    EXPECT_FALSE(state->scanNoteBad);
    EXPECT_EQ(state->scanNote, L::f("scan.added", {state->lines[0].name}));
    EXPECT_EQ(state->searchText, code);
    // The code in small letters finds the same item and adds to its line, so there is still one
    // line, now with 2.
    EXPECT_EQ(runTask(state->handleScannedCode(code.toLower())), TransferScan::Added);
    EXPECT_DOUBLE_EQ(state->lines[0].qty, 2);

    // A new note gets a new generation number, and _clearNote acts only when it is given the
    // current one. The number kept here belongs to the note before the miss.
    const int before = state->noteGen;
    EXPECT_EQ(runTask(state->handleScannedCode("NOPE-404")), TransferScan::Missed);
    EXPECT_TRUE(state->scanNoteBad);
    EXPECT_EQ(state->scanNote, QStringLiteral("⚠ ") + L::f("scan.notFound", {"NOPE-404"}));
    state->_clearNote(before);
    EXPECT_FALSE(state->scanNote.isEmpty()) << "an older note's timer leaves the newer note";
    state->_clearNote(state->noteGen);
    EXPECT_TRUE(state->scanNote.isEmpty());

    // Transfer 7004 opens for receiving. The scan is turned away before it touches anything, so
    // the lines and the search text stay as they were.
    auto receiving = opened(7004);
    const QList<TrnLine> lines = receiving->lines;
    EXPECT_EQ(runTask(receiving->handleScannedCode(code)), TransferScan::SendOnly);
    EXPECT_EQ(receiving->lines.size(), lines.size());
    EXPECT_TRUE(receiving->searchText.isEmpty());
}

TEST_F(TransferLinesTest, AScannedUnitCodeAddsItsQuantity)
{
    const char *carton = R"({"ok":true,"Item":{"GetMID":77,"GetUID":2,"GetQuant":12,"GetANa":"Carton","GetPrice":40}})";
    // The carton answer is scripted twice, once for each scan. Its GetQuant of 12 is added each
    // time, giving 12 and then 24 on the same line.
    server.script("Documents/UnitCodeScan", fake::Answer::json(carton), 2);
    EXPECT_EQ(runTask(state->handleScannedCode("CTN-77")), TransferScan::Added);
    ASSERT_EQ(state->lines.size(), 1);
    EXPECT_DOUBLE_EQ(state->lines[0].qty, 12);
    EXPECT_DOUBLE_EQ(state->lines[0].price, 40);
    EXPECT_EQ(runTask(state->handleScannedCode("CTN-77")), TransferScan::Added);
    EXPECT_DOUBLE_EQ(state->lines[0].qty, 24);
}

TEST_F(TransferLinesTest, OnlyTheLatestCatalogueAnswerIsKept)
{
    state->searchText = QStringLiteral("IT-1001");
    // This search is already under way for the first code when the text changes, which makes its
    // answer the outdated one.
    QCoro::Task<bool> older = state->_loadItems();
    state->searchText = QStringLiteral("IT-1002");
    EXPECT_TRUE(runTask(state->_loadItems()));
    // The newest search decides about busy; the older task has not been finished yet at this
    // point.
    EXPECT_FALSE(state->busy);
    EXPECT_FALSE(runTask(std::move(older)));
    ASSERT_FALSE(state->items.isEmpty());
    for (const PosItem &item : state->items)
        EXPECT_TRUE(item.getCode().value_or("").contains("1002")) << item.getCode().value_or("").toStdString();

    // A search that finds nothing offers to ask the server, but the same empty result offline must
    // not.
    state->searchText = QStringLiteral("no such thing");
    runTask(state->_loadItems());
    EXPECT_TRUE(state->offerServer);
    AppSession::setOffline(true);
    runTask(state->_loadItems());
    EXPECT_FALSE(state->offerServer) << "offline there is no server to ask";
}

}

namespace {

TEST_F(TransferLinesTest, AStoreChangeMovesTheLinesAndThatSidesAccountOnlyOnceLoaded)
{
    // The new line takes the from store 2. Moving to position 2 makes that store 3 with account
    // 1403, and the to side then goes to position 1, store 2, with account 1402.
    state->_addItem(posItem(R"({"GetMID":9,"GetUID":1})"), "Nine");
    const qint64 debit = state->debitAcc;
    EXPECT_TRUE(runTask(state->_fromChanged(2)));
    EXPECT_EQ(state->lines[0].wid, 3);
    EXPECT_EQ(state->creditAcc, 1403);
    runTask(state->_toChanged(1));
    EXPECT_EQ(state->lines[0].widIn, 2);
    EXPECT_EQ(state->recAcc, 1402);
    EXPECT_EQ(state->debitAcc, debit) << "the transit side never follows a store change";

    // The lookup for the new from store is refused, so the account falls back to the book's 1401.
    // It has no name then, and the text below shows the number in its place.
    server.script("Documents/StockAccount", fake::Answer::refusal("لا يوجد"));
    EXPECT_TRUE(runTask(state->_fromChanged(0)));
    EXPECT_EQ(state->creditAcc, state->book->aidCredit()) << "no stock account: the book's";
    EXPECT_TRUE(state->creditName.isEmpty());
    EXPECT_EQ(state->_accText(), key("trn.wayStore") + ": " + state->debitName + "   " + key("trn.fromStore") +
                                     ": 1401   " + key("trn.toStore") + ": " + state->recName);
    // Without any account the text shows a dash instead of a zero.
    state->debitAcc = 0;
    EXPECT_TRUE(state->_accText().startsWith(key("trn.wayStore") + QString::fromUtf8(": —")));

    // The stores are set by hand and load() is never run. The choice moves to position 1, but the
    // copied line keeps store 1 and does not change to 2.
    TransferPageState early(0, transferBook, {});
    early.storeIds = {1, 2};
    early.lines = state->lines;
    EXPECT_FALSE(runTask(early._fromChanged(1))) << "before the load ends only the picker moves";
    EXPECT_EQ(early.fromIdx, 1);
    EXPECT_EQ(early.lines[0].wid, 1);
}

}
