/*
 * Plays timed key sequences into a real window and checks which ones the wedge takes as a scan and
 * which stay ordinary typing. Each step moves the fake clock and then sends a key through the
 * simulated keyboard to the window, where the field or the spy has the focus; the tests then
 * compare the codes the page got, the field's text and the keys the spy saw. Delivery waits for
 * the event loop, so nothing has reached the page right after play(). The last tests check the
 * tables that turn native scan codes and modifiers into US characters.
 */
#include "scan/NativeKeys.h"
#include "scan/ScanTargets.h"
#include "scan/Scanner.h"
#include "scan/Wedge.h"
#include "support/FakeClock.h"
#include "support/QtPrinters.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"
#include "KeyboardSim.h"
#include "RecordingTarget.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace scan_test;
using test_support::FakeClock;
using test_support::runTask;
using test_support::TempDataDir;
using test_support::waitUntil;

namespace {

// A focusable screen element that is not a text field; notes every key it sees.
class KeySpy : public QWidget {
public:
    QStringList seen;
    // Counts the shortcut overrides that got through to the widget; a key claimed for a scan must
    // not add to it.
    int overrides = 0;

    KeySpy() { setFocusPolicy(Qt::StrongFocus); }

protected:
    // Counts and passes on: the base class still has to hand presses and releases to the handlers
    // below, and it leaves a shortcut override unaccepted.
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::ShortcutOverride)
            ++overrides;
        return QWidget::event(e);
    }

    void keyPressEvent(QKeyEvent *e) override { seen << QStringLiteral("+") + keyName(e); }
    void keyReleaseEvent(QKeyEvent *e) override { seen << QStringLiteral("-") + keyName(e); }

private:
    static QString keyName(const QKeyEvent *e)
    {
        // The text of Enter is a carriage return, so it gets a readable name for the comparisons.
        return e->key() == Qt::Key_Return ? QStringLiteral("Enter") : e->text();
    }
};

enum class Focus { field, elsewhere };

struct Step {
    Stroke stroke;
    std::chrono::milliseconds after; // time since the previous step
};

// The first step waits "before" and the others "apart": three strokes with 10 ms apart and 150 ms
// before give gaps of 150, 10 and 10 ms. This lets bursts be joined with a pause between them.
QList<Step> burst(const QList<Stroke> &strokes, std::chrono::milliseconds apart,
                  std::chrono::milliseconds before = 0ms)
{
    QList<Step> steps;
    for (const Stroke &s : strokes)
        steps.append({s, steps.isEmpty() ? before : apart});
    return steps;
}

QList<Stroke> typedUs(const QString &text)
{
    QList<Stroke> strokes;
    for (const QChar c : text)
        strokes.append(us(c));
    return strokes;
}

QList<Step> then(QList<Step> steps, const QList<Step> &more)
{
    steps.append(more);
    return steps;
}

Step enterAfter(std::chrono::milliseconds gap) { return {enter, gap}; }

// Changes the native state and leaves Qt's modifiers alone, so a stroke can carry Caps Lock, which
// Qt's modifiers have no flag for.
Stroke withNative(Stroke s, quint32 nativeMods)
{
    s.nativeMods = nativeMods;
    return s;
}

struct Case {
    const char *name;
    Focus focus;
    bool target;
    QList<Step> steps;
    QStringList delivered;
    QString fieldText;     // what the field shows at the end (it starts with "قلم")
    QStringList spySaw;    // the keys the focused element outside a field saw
    // Has a default so that cases where the Enter does not reach the field can leave it out.
    bool enterReachedField = false;
};

// Has to stand above the cases: globals of one file are set up in order, and the table copies this
// text.
const QString fieldStart = QStringLiteral("قلم");

// The code "PX-7741" scanned while the Arabic layout is active: the scanner
// holds Shift for the capitals, the layout types Arabic letters and digits.
QList<Stroke> arabicScan()
{
    // Each stroke pairs a US key with the text the Arabic layout gave it. P has keycode 24 + 9 =
    // 33 and Shift in the native state, which reads back as "P" whatever the text says. The
    // expected code can only come from the physical keys, as the typed text holds no Latin
    // letters.
    return {withNative(typedAs(u'P', QStringLiteral("؛")), x11Shift),
            withNative(typedAs(u'X', QStringLiteral("ْ")), x11Shift),
            typedAs(u'-', QStringLiteral("-")),
            typedAs(u'7', QStringLiteral("٧")),
            typedAs(u'7', QStringLiteral("٧")),
            typedAs(u'4', QStringLiteral("٤")),
            typedAs(u'1', QStringLiteral("١"))};
}

QList<Stroke> capsScan()
{
    // Shift and Caps Lock cancel out on a letter, so the x key gives "x", while Caps Lock alone
    // turns y into "Y". On the 1 key Caps Lock has no effect: it gives "1", and "!" with Shift.
    const quint32 capsShift = x11Lock | x11Shift;
    return {withNative(typedAs(u'x', QStringLiteral("x")), capsShift),
            withNative(typedAs(u'y', QStringLiteral("Y")), x11Lock),
            withNative(typedAs(u'1', QStringLiteral("1")), x11Lock),
            withNative(typedAs(u'1', QStringLiteral("!")), capsShift)};
}

// A scanner sending the code through the ISO key beside Shift, which a US layout lacks.
QList<Stroke> unmappedScan()
{
    // Keycode 94 has no US character, so the whole code falls back to the typed text instead of
    // mixing both readings. The b key types two letters here, so three strokes give the four
    // characters "شلا<".
    Stroke iso{94, Qt::Key_Less, QStringLiteral("<")};
    return {typedAs(u'a', QStringLiteral("ش")), typedAs(u'b', QStringLiteral("لا")), iso};
}

QStringList swallowedNothing(const QString &keys)
{
    QStringList seen;
    for (const QChar c : keys)
        seen << QStringLiteral("+") + c << QStringLiteral("-") + c;
    return seen;
}

// The times sit close to the limits. Eight characters 72 ms apart span 7 x 72 = 504 ms, too slow
// in a field but still a code outside one, where the Enter may come 900 ms later. In the repeat
// case the three Enters fall at 130, 430 and 960 ms: the second read is 300 ms after the first and
// is dropped, the third is 830 ms after it and counts. The expected spy keys list presses and
// releases, so a lone key-up that slipped through would fail a case.
const Case cases[] = {
    {"an Arabic-layout burst in a text field reads as the printed code and the field keeps its text",
     Focus::field, true, then(burst(arabicScan(), 20ms), {enterAfter(20ms)}), {"PX-7741"}, fieldStart, {}},
    {"Caps Lock with Shift gives lower case; Caps Lock leaves digits and symbols alone",
     Focus::elsewhere, true, then(burst(capsScan(), 10ms), {enterAfter(10ms)}), {"xY1!"}, fieldStart, {}},
    {"typing with 200 ms between keys in a field is not a scan and the Enter reaches the field",
     Focus::field, true, then(burst(typedUs("123"), 200ms), {enterAfter(200ms)}), {}, fieldStart + "123", {},
     true},
    {"a key typed in a field before a scan stays in the field and out of the code", Focus::field, true,
     then(burst(typedUs("9"), 0ms), then(burst(typedUs("ABC123"), 10ms, 150ms), {enterAfter(10ms)})),
     {"ABC123"}, fieldStart + "9", {}},
    {"two fast characters in a field are too few for a scan", Focus::field, true,
     then(burst(typedUs("12"), 10ms), {enterAfter(10ms)}), {}, fieldStart + "12", {}, true},
    {"eight characters over 500 ms are too slow for a scan in a field", Focus::field, true,
     then(burst(typedUs("87654321"), 72ms), {enterAfter(50ms)}), {}, fieldStart + "87654321", {}, true},
    {"a burst outside a text field is swallowed whole, its Enter and key-ups too", Focus::elsewhere, true,
     then(burst(typedUs("ABC123"), 15ms), {enterAfter(15ms)}), {"ABC123"}, fieldStart, {}},
    {"outside a field a slow burst is a code when the Enter follows within a second", Focus::elsewhere, true,
     then(burst(typedUs("87654321"), 72ms), {enterAfter(900ms)}), {"87654321"}, fieldStart, {}},
    {"a single character outside a field is swallowed but its Enter passes", Focus::elsewhere, true,
     then(burst(typedUs("7"), 0ms), {enterAfter(10ms)}), {}, fieldStart, {"+Enter", "-Enter"}},
    {"the same code read again within half a second counts once, and again after that", Focus::elsewhere, true,
     then(then(then(burst(typedUs("4006381333931"), 10ms), {enterAfter(10ms)}),
               then(burst(typedUs("4006381333931"), 10ms, 170ms), {enterAfter(10ms)})),
          then(burst(typedUs("4006381333931"), 10ms, 400ms), {enterAfter(10ms)})),
     {"4006381333931", "4006381333931"}, fieldStart, {}},
    {"with no scan page the Enter ending a fast burst is swallowed, the characters are not", Focus::elsewhere,
     false, then(burst(typedUs("abc"), 10ms), {enterAfter(10ms)}), {}, fieldStart, swallowedNothing("abc")},
    {"a key without a US mapping makes the code the typed characters", Focus::elsewhere, true,
     then(burst(unmappedScan(), 10ms), {enterAfter(10ms)}), {"شلا<"}, fieldStart, {}},
};

class WedgeTest : public ::testing::Test {
protected:
    // The window must be shown and active before keys are played, as they are sent to its native
    // window and go on to the focused widget. Scanner::init() also installs the wedge, so every
    // test starts with the key filter in place.
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        field = new QLineEdit(fieldStart);
        spy = new KeySpy;
        layout->addWidget(field);
        layout->addWidget(spy);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        runTask(Scanner::init());
    }

    // The clock moves before each tap, so a step's gap counts from the previous key. The event
    // loop does not run in here, which lets a test look at the state between the closing Enter and
    // the delivery of the code.
    void play(const QList<Step> &steps)
    {
        Keyboard keyboard(window.windowHandle());
        for (const Step &step : steps) {
            clock.advance(step.after);
            keyboard.tap(step.stroke);
        }
    }

    TempDataDir dir;
    FakeClock clock;
    QWidget window;
    // Owned by the window through its layout, as is the spy. A test may delete the field early,
    // since a deleted child takes itself off its parent.
    QLineEdit *field = nullptr;
    KeySpy *spy = nullptr;
    RecordingTarget page;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class WedgeSequence : public WedgeTest, public ::testing::WithParamInterface<Case> {};

// Runs one row of the table. The focus is set before the keys, and the page is attached just for
// the rows that want a target, so the others show what happens to a burst with nobody to take it.
TEST_P(WedgeSequence, Plays)
{
    const Case &c = GetParam();
    if (c.target)
        ScanTargets::attach(&page);
    (c.focus == Focus::field ? static_cast<QWidget *>(field) : spy)->setFocus();
    // An Enter that gets through to the field shows as returnPressed, since the field's text would
    // not change.
    QSignalSpy returns(field, &QLineEdit::returnPressed);

    play(c.steps);

    // Waits for the number of codes and not for their content, so a wrongly read code fails in the
    // comparison below with both values shown.
    if (!c.delivered.isEmpty()) {
        EXPECT_TRUE(waitUntil([&] { return page.codes.size() == c.delivered.size(); }, 2s));
    }
    EXPECT_EQ(page.codes, c.delivered);
    EXPECT_EQ(field->text(), c.fieldText);
    EXPECT_EQ(spy->seen, c.spySaw);
    EXPECT_EQ(returns.size(), c.enterReachedField ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(KeySequences, WedgeSequence, ::testing::ValuesIn(cases));

TEST_F(WedgeTest, FieldIsPutBackAtOnceAndAgainJustBeforeTheCodeGoesOn)
{
    ScanTargets::attach(&page);
    field->setText(fieldStart);
    // Selects the last two of the three letters. The scan's first character types over them, so
    // putting the field back has to bring back the text and the selection.
    field->setSelection(1, 2);
    field->setFocus();
    play(then(burst(arabicScan(), 20ms), {enterAfter(20ms)}));

    EXPECT_EQ(field->text(), fieldStart);
    EXPECT_EQ(field->selectionStart(), 1);
    EXPECT_EQ(field->selectedText(), fieldStart.mid(1, 2));
    EXPECT_TRUE(page.codes.isEmpty());
    // Stands for a change that comes after the first restore and before the code goes on. The
    // field must show its old text again by the time the page has the code.
    field->setText(QStringLiteral("late key"));

    ASSERT_TRUE(waitUntil([&] { return !page.codes.isEmpty(); }, 2s));
    EXPECT_EQ(page.codes, QStringList{"PX-7741"});
    EXPECT_EQ(field->text(), fieldStart);
}

TEST_F(WedgeTest, TheCodeGoesOnAtTheNextTurnOfTheEventLoopWithNoWaitBeforeIt)
{
    ScanTargets::attach(&page);
    field->setText(fieldStart);
    field->setFocus();
    play(then(burst(typedUs("ABC123"), 10ms), {enterAfter(10ms)}));
    EXPECT_TRUE(page.codes.isEmpty());

    // A single pass instead of waitUntil(): a code held back by a timer would not have arrived
    // yet, and the next check would fail.
    QCoreApplication::processEvents();
    EXPECT_EQ(page.codes, QStringList{"ABC123"});
    EXPECT_EQ(field->text(), fieldStart);
}

TEST_F(WedgeTest, AFieldClosedBeforeItsRestoreDoesNotStopTheCode)
{
    ScanTargets::attach(&page);
    field->setFocus();
    play(then(burst(typedUs("ABC123"), 10ms), {enterAfter(10ms)}));
    // The code is still waiting for the event loop here and its second restore has no field to
    // write to. The pointer must not be used after this.
    delete field;

    ASSERT_TRUE(waitUntil([&] { return !page.codes.isEmpty(); }, 2s));
    EXPECT_EQ(page.codes, QStringList{"ABC123"});
}

TEST_F(WedgeTest, SwallowedKeysAreClaimedFromShortcutsAndOthersAreNot)
{
    ScanTargets::attach(&page);
    spy->setFocus();
    Keyboard keyboard(window.windowHandle());
    // tap() returns whether the shortcut override was accepted. Outside a field the very first
    // character is claimed, before it is known whether a scan follows.
    EXPECT_TRUE(keyboard.tap(us(u'A')));
    clock.advance(10ms);
    EXPECT_TRUE(keyboard.tap(us(u'B')));
    clock.advance(10ms);
    EXPECT_TRUE(keyboard.tap(enter));
    EXPECT_EQ(spy->overrides, 0);

    ScanTargets::detach(&page);
    // The pause keeps C apart from the burst before it. With no page attached its override goes on
    // to the spy, which leaves it unaccepted.
    clock.advance(2s);
    EXPECT_FALSE(keyboard.tap(us(u'C')));
    EXPECT_EQ(spy->overrides, 1);
}

TEST_F(WedgeTest, ControlAltAndMetaCombinationsPass)
{
    ScanTargets::attach(&page);
    spy->setFocus();
    Keyboard keyboard(window.windowHandle());
    Stroke copy = us(u'c');
    copy.mods = Qt::ControlModifier;
    copy.text = QStringLiteral("\x03");
    Stroke alt = us(u'x');
    alt.mods = Qt::AltModifier;
    Stroke meta = us(u'm');
    meta.mods = Qt::MetaModifier;
    // Sent 10 ms apart, as fast as a scan, so it is the modifier and not the speed that lets them
    // pass. The native state stays 0, so the modifier shows in Qt's flags alone.
    for (const Stroke &s : {copy, alt, meta}) {
        clock.advance(10ms);
        EXPECT_FALSE(keyboard.tap(s));
    }
    EXPECT_EQ(spy->seen, (QStringList{"+\x03", "-\x03", "+x", "-x", "+m", "-m"}));
}

// Through Qt's own key delivery, shortcut map included.
TEST_F(WedgeTest, AKeySwallowedForAScanPageFiresNoShortcut)
{
    QShortcut shortcut(QKeySequence(Qt::Key_X), &window);
    QSignalSpy fired(&shortcut, &QShortcut::activated);
    spy->setFocus();

    // Without a page the key fires the shortcut, which proves that the shortcut works; otherwise
    // the unchanged count further down would mean nothing.
    QTest::keyClick(window.windowHandle(), Qt::Key_X);
    EXPECT_EQ(fired.size(), 1);
    spy->seen.clear();

    ScanTargets::attach(&page);
    // Keeps the second X from being read as the next key of a burst begun by the first.
    clock.advance(2s);
    QTest::keyClick(window.windowHandle(), Qt::Key_X);
    EXPECT_EQ(fired.size(), 1);
    EXPECT_TRUE(spy->seen.isEmpty());
}

TEST_F(WedgeTest, InstallingAgainFiltersOnce)
{
    // SetUp() has already called init(), so this and the next line install the wedge again. The
    // code must still arrive once, with no character doubled.
    runTask(Scanner::init());
    Wedge::install();
    ScanTargets::attach(&page);
    spy->setFocus();
    play(then(burst(typedUs("AB1"), 10ms), {enterAfter(10ms)}));
    EXPECT_EQ(page.codes, QStringList{"AB1"});
}

TEST_F(WedgeTest, KeysSentStraightToAWidgetAreNotTheKeyboardsAndPass)
{
    ScanTargets::attach(&page);
    spy->setFocus();
    // These events go to the widget itself and not to its window, so the wedge leaves them alone
    // although a page is attached. Four keys with a press and a release each make the eight
    // entries checked below.
    QTest::keyClicks(spy, QStringLiteral("AB1"));
    QTest::keyClick(spy, Qt::Key_Return);
    EXPECT_TRUE(page.codes.isEmpty());
    EXPECT_EQ(spy->seen.size(), 8);
}

TEST(UsKey, MapsTheKeyboardPageAsAUsLayoutPrintsIt)
{
    // The upper half of a usage is its page and the lower half the key, so 0x000C0004 gives
    // nothing although 0x00070004 is A. Caps Lock changes letters alone: 0x00070027 stays "0".
    // Keypad keys ignore Shift: 0x00070059 stays "1". An empty expected value means the key prints
    // no character that can be part of a code.
    struct Row {
        quint32 usage;
        bool shift;
        bool caps;
        std::optional<QChar> expected;
    } rows[] = {
        {0x00070004, false, false, u'a'}, {0x00070004, true, false, u'A'}, {0x00070004, false, true, u'A'},
        {0x00070004, true, true, u'a'},   {0x0007001D, false, false, u'z'}, {0x0007001E, false, false, u'1'},
        {0x0007001E, true, false, u'!'},  {0x00070027, false, true, u'0'},  {0x00070027, true, false, u')'},
        {0x0007002C, true, false, u' '},  {0x0007002D, true, false, u'_'},  {0x00070031, false, false, u'\\'},
        {0x00070031, true, false, u'|'},  {0x00070034, true, false, u'"'},  {0x00070035, true, false, u'~'},
        {0x00070038, true, false, u'?'},  {0x00070038, false, true, u'/'},  {0x00070054, true, false, u'/'},
        {0x00070055, true, false, u'*'},  {0x00070057, false, false, u'+'}, {0x00070059, true, false, u'1'},
        {0x00070061, false, false, u'9'}, {0x00070062, true, true, u'0'},   {0x00070063, true, false, u'.'},
        {0x00070028, false, false, {}},   {0x0007002B, false, false, {}},   {0x00070032, false, false, {}},
        {0x00070058, false, false, {}},   {0x00070064, false, false, {}},   {0x00070003, false, false, {}},
        {0x000C0004, false, false, {}},
    };
    for (const Row &r : rows)
        EXPECT_EQ(Wedge::_usKey(r.usage, r.shift, r.caps), r.expected) << std::hex << r.usage << r.shift << r.caps;
}

TEST(NativeKeys, ReadTheKeyFromEachPlatformsScanCode)
{
    using P = NativeKeys::Platform;
    // Rows pair the two platforms' codes for one key: A is 0x1E on Windows and 0x1E + 8 = 38 in
    // XKB. The 0x100 bit on Windows tells keys with the same low byte apart, as 0x35 is the main
    // slash and 0x135 the keypad's. Code 0 means the event carried no scan code, and gives no
    // usage.
    struct Row {
        P platform;
        quint32 code;
        std::optional<quint32> usage;
    } rows[] = {
        {P::xkb, 38, 0x00070004},     {P::windows, 0x1E, 0x00070004}, // A
        {P::xkb, 10, 0x0007001E},     {P::windows, 0x02, 0x0007001E}, // 1
        {P::xkb, 61, 0x00070038},     {P::windows, 0x35, 0x00070038}, // slash
        {P::xkb, 106, 0x00070054},    {P::windows, 0x135, 0x00070054}, // keypad slash
        {P::xkb, 63, 0x00070055},     {P::windows, 0x37, 0x00070055}, // keypad asterisk
        {P::xkb, 79, 0x0007005F},     {P::windows, 0x47, 0x0007005F}, // keypad 7, Num Lock on or off
        {P::xkb, 91, 0x00070063},     {P::windows, 0x53, 0x00070063}, // keypad full stop
        {P::xkb, 65, 0x0007002C},     {P::windows, 0x39, 0x0007002C}, // space
        {P::xkb, 36, std::nullopt},   {P::windows, 0x1C, std::nullopt}, // Enter
        {P::xkb, 94, std::nullopt},   {P::windows, 0x148, std::nullopt}, // ISO key; arrow up
        {P::xkb, 0, std::nullopt},    {P::windows, 0, std::nullopt},
    };
    for (const Row &r : rows)
        EXPECT_EQ(NativeKeys::hidUsage(r.platform, r.code), r.usage) << int(r.platform) << " " << r.code;
}

TEST(NativeKeys, ReadShiftAndCapsLockFromEachPlatformsModifiers)
{
    using P = NativeKeys::Platform;
    // The same bit differs by platform: 0x10 is Num Lock in X11 but right Shift on Windows, and
    // 0x02 is Caps Lock in X11 but left Control on Windows. The platform must therefore match the
    // source of the event.
    EXPECT_TRUE(NativeKeys::shift(P::xkb, 0x01));
    EXPECT_FALSE(NativeKeys::shift(P::xkb, 0x10)); // Num Lock
    // Other bits may be set at the same time, so the state has to be tested by mask and not
    // compared as a whole.
    EXPECT_TRUE(NativeKeys::capsLock(P::xkb, 0x02 | 0x2000)); // with the second layout group
    EXPECT_FALSE(NativeKeys::capsLock(P::xkb, 0x01));
    EXPECT_TRUE(NativeKeys::shift(P::windows, 0x01));
    EXPECT_TRUE(NativeKeys::shift(P::windows, 0x10)); // right Shift
    EXPECT_FALSE(NativeKeys::shift(P::windows, 0x02)); // left Control
    EXPECT_TRUE(NativeKeys::capsLock(P::windows, 0x100));
    EXPECT_FALSE(NativeKeys::capsLock(P::windows, 0x200)); // Num Lock
}

}
