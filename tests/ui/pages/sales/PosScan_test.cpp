/*
 * Checks how a scanned code becomes cart lines, a passing note and unit lookups in PosState. The
 * online cases sign in to a fake company server and feed codes to handleScannedCode or through
 * ScanTargets, while the offline cases search a small catalogue written to local storage
 * beforehand. Both fixtures build the state last, on hooks from a Recorder, which holds timers
 * until a test fires them. The tests then read lines, items and the note back from the state.
 */
#include "data/Data.h"
#include "data/LocalStore.h"
#include "fake_server/Answer.h"
#include "net/Api.h"
#include "net/Json.h"
#include "net/JsonObject.h"
#include "net/LoginResponse.h"
#include "net/UnitScanItem.h"
#include "scan/ScanTargets.h"
#include "support/FakeServerTest.h"
#include "ui/pages/sales/PosFixture.h"
#include "ui/pages/sales/PosScan.h"

#include <gtest/gtest.h>

using namespace sales_test;
using test_support::runTask;
using test_support::waitUntil;

namespace {

// The demo company's first item: its barcode, and the code of its carton.
const QString riceBarcode = QStringLiteral("6280100000000");
const QString riceCarton = QStringLiteral("16280100000000");

class PosScanTest : public test_support::FakeServerTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the login below is answered by its fake
        // server.
        FakeServerTest::SetUp();
        runTask(L::setLang("en"));
        const auto reply = runTask(Api::login("demo", "admin", "1234", QString()));
        ASSERT_TRUE(reply && reply->ok());
        AppSession::signIn(*reply, "demo", "admin", false);
        state = std::make_unique<PosState>(22, 11, rec.hooks());
    }

    Recorder rec;
    // Declared after rec, so it is destroyed before the recorder whose hooks it was given.
    std::unique_ptr<PosState> state;
};

// Offline, over a catalogue stored on the device.
class PosScanOffline : public ::testing::Test {
protected:
    void SetUp() override
    {
        runTask(L::setLang("en"));
        signInWith(0, true);
        auto list = JsonList::create();
        // 700 is both the number of item 1 and the code of item 2, so one scan of it has two exact
        // matches. The word soap occurs only inside the name of item 3, which makes it a search
        // hit but no exact match.
        for (const char *row : {R"({"GetMID":1,"GetCode":"AB12","GetNum":"700","GetANa":"One","GetPrice":3})",
                                R"({"GetMID":2,"GetCode":"700","GetNum":"701","GetANa":"Two","GetPrice":4})",
                                R"({"GetMID":3,"GetCode":"X-1","GetNum":"702","GetANa":"Soap bar","GetPrice":5})"})
            list->push_back(Json::parse(QByteArray(row)));
        runTask(LocalStore::setChunked(Data::k("catalog:1:0:0"), list));
        state = std::make_unique<PosState>(22, 11, rec.hooks());
    }

    test_support::TempDataDir dir;
    Recorder rec;
    std::unique_ptr<PosState> state;
};

}

TEST(PosScanCodes, ACodeMatchesATrimmedValueIgnoringCase)
{
    // Only the stored value is trimmed: " AB12 " matches ab12, while the scanned " ab12" does not
    // match AB12. A missing, empty or blank value is expected to match nothing, even when the code
    // is empty or blank too.
    struct Case {
        std::optional<QString> value;
        QString code;
        bool same;
    } cases[] = {
        {QString(" AB12 "), "ab12", true}, {QString("AB12"), "AB12", true}, {QString("   "), " ", false},
        {std::nullopt, "", false},         {QString(""), "", false},        {QString("AB12"), " ab12", false},
        {QString("AB12"), "AB1", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PosState::_sameCode(c.value, c.code), c.same) << c.value.value_or("(none)").toStdString() << "|"
                                                                << c.code.toStdString();
}

TEST_F(PosScanTest, AScannedBarcodeAddsItsItemAndTheNoteGoesAfterTwoSeconds)
{
    runTask(state->handleScannedCode(riceBarcode));
    ASSERT_EQ(state->lines.size(), 1);
    EXPECT_EQ(state->lines[0]->mid, 1001);
    EXPECT_EQ(state->searchC, riceBarcode);
    EXPECT_EQ(state->scanNote, L::f("scan.added", {state->lines[0]->name}));
    EXPECT_FALSE(state->scanNoteMiss);

    // The longer miss timer is fired first and must leave the note alone; only the timer of
    // addedNoteMs may clear it.
    rec.fire(PosState::missNoteMs);
    EXPECT_FALSE(state->scanNote.isEmpty()) << "an added note lasts 2 seconds, not 4";
    rec.fire(PosState::addedNoteMs);
    EXPECT_TRUE(state->scanNote.isEmpty());

    runTask(state->handleScannedCode(riceBarcode));
    EXPECT_DOUBLE_EQ(state->lines[0]->qty, 2) << "the same code again grows the line";
}

TEST_F(PosScanTest, ACodeThatMatchesNothingShowsTheMissForFourSecondsUnlessANewerNoteCame)
{
    runTask(state->handleScannedCode("NOPE-1"));
    EXPECT_TRUE(state->lines.isEmpty());
    EXPECT_EQ(state->scanNote, QStringLiteral("⚠ ") + L::f("scan.notFound", {"NOPE-1"}));
    EXPECT_TRUE(state->scanNoteMiss);
    EXPECT_EQ(server.countOf("Documents/UnitCodeScan"), 1) << "an empty catalogue result is tried as a unit code";

    // The timer of NOPE-1 is still pending, so two timers of the same length are held here. Firing
    // that length uses up both, which the empty list below confirms.
    runTask(state->handleScannedCode("NOPE-2"));
    rec.fire(PosState::missNoteMs);
    EXPECT_EQ(state->scanNote, QString()) << "only the newest timer clears";
    ASSERT_TRUE(rec.timers.empty());

    runTask(state->handleScannedCode("NOPE-3"));
    // The pending timer is moved out so that the next scan records its own apart from it. Running
    // it by hand afterwards plays a timer that ends while a newer note is showing.
    const auto olderTimers = std::move(rec.timers);
    // A moved-from container is left in an unspecified state, so it is emptied before it is used
    // again.
    rec.timers.clear();
    runTask(state->handleScannedCode(riceBarcode));
    for (const auto &[ms, action] : olderTimers)
        action();
    EXPECT_EQ(state->scanNote, L::f("scan.added", {state->lines[0]->name})) << "an older timer leaves a newer note";
}

TEST_F(PosScanTest, AUnitCodeWithAQuantityGrowsOnlyTheLineOfItsUnit)
{
    runTask(state->handleScannedCode(riceBarcode));
    ASSERT_EQ(state->lines.size(), 1);
    runTask(state->handleScannedCode(riceCarton));
    ASSERT_EQ(state->lines.size(), 2) << "a carton is a line of its own beside the pieces";
    EXPECT_DOUBLE_EQ(state->lines[1]->cu, 12);
    EXPECT_DOUBLE_EQ(state->lines[1]->qty, 1);

    // Takes the server's own answer for the carton and changes only GetQuant, so the scripted
    // reply keeps the shape of the one accepted a moment ago.
    const auto carton = runTask(Api::unitCodeScan(riceCarton, 22, 0));
    ASSERT_TRUE(carton);
    const JsonObjectPtr object = carton->toJson();
    object->insert(QStringLiteral("GetQuant"), 6.0);
    const QByteArray answer = "{\"ok\":true,\"Item\":" + Json::encode(JsonValue(object)) + "}";
    server.script("Documents/UnitCodeScan", fake::Answer::json(answer.toStdString()));
    runTask(state->handleScannedCode(riceCarton));
    // The carton line stood at 1 after the first scan, so a code worth 6 brings it to 1 + 6 = 7.
    // The line of single pieces stays as it was.
    EXPECT_DOUBLE_EQ(state->lines[1]->qty, 7) << "the code stands for 6 cartons";
    EXPECT_DOUBLE_EQ(state->lines[0]->qty, 1);
}

TEST_F(PosScanTest, TheScannerReachesThePageOnlyWhileItIsTheCurrentPage)
{
    bool current = false;
    // Captures the flag by reference, so that changing it later changes the hook's answer.
    state->hooks.isCurrent = [&] { return current; };
    PosScan target(*state);
    ScanTargets::attach(&target);
    // The delivery returns true even while the page is covered, so only the empty cart shows that
    // the code added nothing.
    EXPECT_TRUE(runTask(ScanTargets::deliver(riceBarcode)));
    EXPECT_TRUE(state->lines.isEmpty()) << "a dialog or another page above it";

    current = true;
    ScanTargets::resetForTest();
    ScanTargets::attach(&target);
    EXPECT_TRUE(runTask(ScanTargets::deliver(riceBarcode)));
    EXPECT_EQ(state->lines.size(), 1);
}

TEST_F(PosScanTest, UnitsLoadTwoAtATime)
{
    // Slow answers keep the requests open long enough to be counted. Five lines against a limit of
    // two give 2 running and 3 waiting.
    server.script("Documents/MatUnits", fake::Answer::delayed(300), 5);
    for (qint64 mid = 1001; mid <= 1005; ++mid) {
        const PosItem item = sales_test::item(mid, 5);
        ASSERT_TRUE(state->_addToCart(item, "x", 0));
    }
    ASSERT_TRUE(waitUntil([] { return PosState::_unitsWaiting().running() == 2; }));
    EXPECT_EQ(PosState::_unitsWaiting().waiting(), 3);
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(state->lines.begin(), state->lines.end(), [](const auto &l) { return l->units.has_value(); });
    }));
    // The queue belongs to the class and not to one state, so a count left above 0 would carry
    // over into later tests.
    EXPECT_EQ(PosState::_unitsWaiting().running(), 0);
    EXPECT_EQ(state->lines[0]->unitName, state->lines[0]->units->first().name().value_or(""))
        << "a line without a unit name takes the unit of factor 1";
}

TEST_F(PosScanTest, AFailedUnitLoadLetsTheNextOneStartAndLeavesTheLineWithoutUnits)
{
    server.script("Documents/MatUnits", fake::Answer::withStatus(500), 3);
    for (qint64 mid = 1001; mid <= 1003; ++mid)
        ASSERT_TRUE(state->_addToCart(sales_test::item(mid, 5), "x", 0));
    // Both conditions are needed, since a running count of 0 alone could also mean that nothing
    // has started. With two places, the third request shows that a failed load gave its place
    // back.
    ASSERT_TRUE(waitUntil([&] { return server.countOf("Documents/MatUnits") == 3 && PosState::_unitsWaiting().running() == 0; }));
    for (const auto &line : state->lines)
        EXPECT_FALSE(line->units.has_value());
    // A failed unit load is silent: the line stays in the cart and no message is shown.
    EXPECT_TRUE(rec.messages.isEmpty());
}

TEST_F(PosScanOffline, ExactMatchesDecideWhatAScanAdds)
{
    runTask(state->handleScannedCode("ab12"));
    ASSERT_EQ(state->lines.size(), 1) << "the code, any case";
    EXPECT_EQ(state->lines[0]->mid, 1);

    state->lines.clear();
    runTask(state->handleScannedCode("700"));
    EXPECT_TRUE(state->lines.isEmpty()) << "one item's number and another's code: two matches, nothing added";
    EXPECT_EQ(state->items.size(), 2) << "the catalogue shows both";

    // The sequence number is compared because the text alone would not reveal a note set again
    // with the same words.
    const qint64 notes = state->noteSeq;
    runTask(state->handleScannedCode("soap"));
    EXPECT_TRUE(state->lines.isEmpty()) << "a search hit that is no exact match adds nothing";
    EXPECT_EQ(state->items.size(), 1);
    EXPECT_EQ(state->noteSeq, notes) << "and shows no note";
}
