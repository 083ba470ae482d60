/*
 * Collects key presses into a burst and decides at Enter whether a scanner sent it. A filter on
 * the application passes window-level key events to onKey, which turns them into a Key and a Scene
 * for examine. With a target and no text field the presses are withheld; in a field they go
 * through, and the field's earlier text is put back once the burst proves to be a scan. _enter
 * judges the burst and returns a Hand, which _hand passes to ScanTargets. The burst and the
 * withheld keys live in one static State, so a release shares the fate of its press.
 */
#include "scan/Wedge.h"

#include "core/Crash.h"
#include "scan/NativeKeys.h"
#include "scan/ScanTargets.h"

#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QKeyEvent>
#include <algorithm>
#include <array>
#include <chrono>

namespace {

const QString wedgeScanLabel = QStringLiteral("scan");
constexpr qint64 fieldGapMs = 100;
constexpr qint64 openGapMs = 1000;
constexpr qint64 scanEnterGapMs = 100;
constexpr qint64 scanMsPerKey = 60;
constexpr int scanMinLength = 3;
constexpr int openMinLength = 2;
constexpr quint32 firstLetter = 0x04;
constexpr quint32 lastLetter = 0x1D;

struct SymbolKey {
    quint32 usage;
    char16_t plain;
    char16_t shifted;
};

// The US layout's keys other than letters; the keypad ignores Shift and Num Lock.
constexpr SymbolKey symbolKeys[] = {
    {0x1E, u'1', u'!'},  {0x1F, u'2', u'@'}, {0x20, u'3', u'#'},  {0x21, u'4', u'$'},
    {0x22, u'5', u'%'},  {0x23, u'6', u'^'}, {0x24, u'7', u'&'},  {0x25, u'8', u'*'},
    {0x26, u'9', u'('},  {0x27, u'0', u')'}, {0x2C, u' ', u' '},  {0x2D, u'-', u'_'},
    {0x2E, u'=', u'+'},  {0x2F, u'[', u'{'}, {0x30, u']', u'}'},  {0x31, u'\\', u'|'},
    {0x33, u';', u':'},  {0x34, u'\'', u'"'}, {0x35, u'`', u'~'}, {0x36, u',', u'<'},
    {0x37, u'.', u'>'},  {0x38, u'/', u'?'}, {0x54, u'/', u'/'},  {0x55, u'*', u'*'},
    {0x56, u'-', u'-'},  {0x57, u'+', u'+'}, {0x59, u'1', u'1'},  {0x5A, u'2', u'2'},
    {0x5B, u'3', u'3'},  {0x5C, u'4', u'4'}, {0x5D, u'5', u'5'},  {0x5E, u'6', u'6'},
    {0x5F, u'7', u'7'},  {0x60, u'8', u'8'}, {0x61, u'9', u'9'},  {0x62, u'0', u'0'},
    {0x63, u'.', u'.'},
};
constexpr quint32 noScanCode = 0x80000000;

// Keys that always pass: a scanner holds Shift for capitals, the user switches layouts.
constexpr std::array<int, 9> modifierKeys{
    Qt::Key_Shift,   Qt::Key_Control, Qt::Key_Alt,      Qt::Key_AltGr,  Qt::Key_Meta,
    Qt::Key_Super_L, Qt::Key_Super_R, Qt::Key_CapsLock, Qt::Key_NumLock,
};

class KeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    // Platform key events enter at their window; the focused widget gets them from there.
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (!receiver->isWindowType() || !isKeyEvent(event->type()))
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (!Wedge::onKey(key))
            return false;
        // An accepted ShortcutOverride makes Qt send the key as an ordinary press instead of
        // firing a shortcut, and that press is then consumed here.
        key->accept();
        return true;
    }

private:
    static bool isKeyEvent(QEvent::Type type)
    {
        return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
    }
};

std::optional<QString> printable(const QString &text)
{
    // Control characters, such as the text of Escape, Tab or Ctrl+A, do not count as typed text.
    // Only the first character is tested.
    if (text.isEmpty() || text.front().unicode() < 32 || text.front().unicode() == 127)
        return std::nullopt;
    return text;
}

}

Wedge::State &Wedge::state()
{
    static State s;
    return s;
}

Wedge::Installed &Wedge::installed()
{
    static Installed i;
    return i;
}

qint64 Wedge::_now() { return installed().clock.elapsedMs(); }

void Wedge::install()
{
    Installed &i = installed();
    // The filter is a child of the application and dies with it, so a new application object gets
    // a new filter.
    if (!qApp || (i.owner == qApp && i.filter))
        return;
    i.owner = qApp;
    i.filter = new KeyFilter(qApp);
    qApp->installEventFilter(i.filter);
}

bool Wedge::onKey(QKeyEvent *event)
{
    try {
        const Key key = read(event);
        if (event->type() == QEvent::ShortcutOverride) {
            // Asks whether the press that follows will be consumed, without taking it.
            State ahead = state();
            // The copy is discarded. On the shared state each character would count twice, once
            // here and once for the press itself.
            return examine(ahead, key, scene()).consume;
        }
        Outcome outcome = examine(state(), key, scene());
        if (outcome.hand)
            _hand(std::move(*outcome.hand));
        return outcome.consume;
    } catch (...) {
        // After an exception the key passes on as if no filter were there.
        return false;
    }
}

Wedge::Key Wedge::read(const QKeyEvent *event)
{
    constexpr auto host = NativeKeys::host;
    Key key;
    if (event->type() == QEvent::KeyRelease)
        key.stroke = event->isAutoRepeat() ? Stroke::repeatUp : Stroke::up;
    else
        key.stroke = event->isAutoRepeat() ? Stroke::repeat : Stroke::down;
    key.logical = event->key();
    const quint32 scanCode = event->nativeScanCode();
    // A key without a scan code is told apart by its Qt code with the top bit set, 0x80000041 for
    // A, so its release can still be matched to its press.
    key.physical = scanCode ? scanCode : noScanCode | quint32(event->key());
    const quint32 mods = event->nativeModifiers();
    if (const auto usage = NativeKeys::hidUsage(host, scanCode))
        key.mapped = _usKey(*usage, NativeKeys::shift(host, mods), NativeKeys::capsLock(host, mods));
    key.typed = printable(event->text());
    key.chord = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return key;
}

Wedge::Scene Wedge::scene()
{
    return {_focusedRorod(), ScanTargets::hasTarget(), _now(), QApplication::activeModalWidget() != nullptr};
}

Wedge::Outcome Wedge::examine(State &s, const Key &key, const Scene &here)
{
    if (std::ranges::find(modifierKeys, key.logical) != modifierKeys.end())
        return {};
    if (key.logical == Qt::Key_Return || key.logical == Qt::Key_Enter)
        return _enter(s, key.stroke, here);
    // remove is true just when the press was withheld, so a widget does not see a release without
    // its press.
    if (key.stroke == Stroke::up)
        return {s.swallowed.remove(key.physical)};
    // The key stays in the set here, because its real release is still to come.
    if (key.stroke == Stroke::repeatUp)
        return {s.swallowed.contains(key.physical)};
    // Chords and keys without a character pass and leave the burst as it was, including its time.
    if (key.chord || (!key.typed && !key.mapped))
        return {};
    const qint64 gapLimit = here.field ? fieldGapMs : openGapMs;
    // With keys at 0, 40 and 200 ms, the last gap of 160 ms starts a new burst in a text field but
    // continues the old one elsewhere.
    const bool begins = (s.keys.isEmpty() && s.typed.isEmpty()) || here.now - s.burstLast > gapLimit;
    // A code is trimmed of its leading blanks, so a Space that would begin one
    // over a dialog is the user's: it presses the dialog's button.
    if (begins && here.dialog && key.logical == Qt::Key_Space)
        return {};
    // The filter runs before the field receives the key, so the value saved here is the text
    // without any of the burst.
    if (begins) {
        _reset(s);
        s.burstStart = here.now;
        s.rorod = here.field;
        if (here.field)
            s.rorodValue = TextField::read(here.field);
    }
    s.burstLast = here.now;
    // One unmapped key makes the US-layout text incomplete, and _enter then uses the typed text
    // for the whole burst.
    if (key.mapped)
        s.keys += *key.mapped;
    else
        s.unmapped = true;
    if (key.typed)
        s.typed += *key.typed;
    const bool consume = here.hasTarget && !here.field;
    if (consume)
        s.swallowed.insert(key.physical);
    return {consume};
}

Wedge::Outcome Wedge::_enter(State &s, Stroke stroke, const Scene &here)
{
    if (stroke == Stroke::up) {
        const bool consume = s.enterSwallowed;
        s.enterSwallowed = false;
        return {consume};
    }
    if (stroke != Stroke::down)
        return {s.enterSwallowed};
    // Either text may be the shorter one: keys lacks unmapped keys, and typed lacks those that
    // gave no text.
    const qint64 n = std::max(s.keys.size(), s.typed.size());
    if (n == 0)
        return {};
    const qint64 gap = here.now - s.burstLast;
    // Three characters may span at most 2 * 60 = 120 ms and thirteen at most 720 ms, with Enter no
    // more than 100 ms after the last.
    const bool isScan = n >= scanMinLength && gap <= scanEnterGapMs
                        && s.burstLast - s.burstStart <= (n - 1) * scanMsPerKey;
    const QString code = (!s.unmapped && !s.keys.isEmpty() ? s.keys : s.typed).trimmed();
    // The hand is filled before _reset, which clears the saved field and value.
    Hand hand{code, s.rorod, s.rorodValue.value_or(TextField::Value())};
    const bool hadValue = s.rorodValue.has_value();
    _reset(s);
    // Without a target the characters have already passed. Only the Enter of a scan outside a text
    // field is withheld, so that it cannot press a focused button.
    if (!here.hasTarget) {
        if (!isScan || here.field)
            return {};
        s.enterSwallowed = true;
        return {true};
    }
    if (code.isEmpty())
        return {};
    // In a field the burst must have scanner speed, so ordinary typing stays. Elsewhere two
    // characters with Enter within a second are enough, so a code typed by hand is also taken.
    const bool accepted = here.field ? isScan : (gap <= openGapMs && code.size() >= openMinLength);
    if (!accepted)
        return {};
    s.enterSwallowed = true;
    // Nothing is put back when the focus is no longer in a field or the burst began outside one.
    if (!here.field || !hadValue)
        hand.field = nullptr;
    return {true, std::move(hand)};
}

// The withheld keys and the Enter flag are kept, since their releases arrive after the burst has
// ended.
void Wedge::_reset(State &s)
{
    s.keys.clear();
    s.typed.clear();
    s.unmapped = false;
    s.rorod = nullptr;
    s.rorodValue.reset();
}

QWidget *Wedge::_focusedRorod()
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !focus->isVisible())
        return nullptr;
    return TextField::enclosing(focus);
}

void Wedge::_hand(Hand hand)
{
    if (!hand.field) {
        Crash::run(ScanTargets::deliver(hand.code), wedgeScanLabel);
        return;
    }
    restore(hand.field, hand.saved);
    Crash::run(restoreThenDeliver(hand.code, hand.field, hand.saved), wedgeScanLabel);
}

// The field is put back once more just before the code goes on, in case its text was
// touched again after the Enter: on the next turn of the event loop, by when what the
// window had queued behind the Enter has landed, and with no fixed wait before the code.
QCoro::Task<> Wedge::restoreThenDeliver(QString code, QPointer<QWidget> field, TextField::Value saved)
{
    // The arguments are held by value across this wait, and the QPointer turns null if the field
    // is destroyed meanwhile.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    restore(field, saved);
    co_await ScanTargets::deliver(code);
}

void Wedge::restore(QWidget *field, const TextField::Value &saved)
{
    try {
        // A field holding "ab" that received 4006 goes from "ab4006" back to "ab". When the text
        // already matches, the cursor is left where it is.
        if (field && TextField::read(field).text != saved.text)
            TextField::write(field, saved);
    } catch (...) {
    }
}

std::optional<QChar> Wedge::_usKey(quint32 hidUsage, bool shift, bool capsLock)
{
    if ((hidUsage & 0xFFFF0000) != NativeKeys::keyboardPage)
        return std::nullopt;
    const quint32 usage = hidUsage & 0xFFFF;
    if (usage >= firstLetter && usage <= lastLetter) {
        const QChar letter(char16_t(u'a' + (usage - firstLetter)));
        // Shift and Caps Lock cancel each other for letters: usage 0x06 gives c with both or
        // neither, and C with just one. Symbols follow Shift alone.
        return shift != capsLock ? letter.toUpper() : letter;
    }
    const auto *row = std::ranges::find_if(symbolKeys, [usage](const SymbolKey &k) { return k.usage == usage; });
    if (row == std::end(symbolKeys))
        return std::nullopt;
    return QChar(shift ? row->shifted : row->plain);
}

void Wedge::resetForTest()
{
    Installed &i = installed();
    // Installed holds only weak pointers, so the filter is removed and deleted before they are
    // cleared.
    if (i.owner && i.filter)
        i.owner->removeEventFilter(i.filter);
    delete i.filter.data();
    i = Installed();
    state() = State();
}
