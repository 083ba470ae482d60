/*
 * Carries out commands read from standard input against the application's widgets and answers them
 * on standard output. Input becomes a queue of JSON objects, of which one runs at a time: runNext
 * marks the driver busy, run picks the action, and reply clears the mark and schedules the next.
 * Waits poll on a timer and reply later, so the program's event loop keeps turning meanwhile.
 * Beside this, a filter on the application records first paints by widget name and stray windows
 * as they are shown, and later commands read those records.
 */
#include "WindowDriver.h"

#include "PaintWatch.h"

#include "support/Widgets.h"
#include "sync/SyncService.h"
#include "ui/IcText.h"
#include "ui/PageStack.h"
#include "ui/pages/shell/PendingOpsModel.h"
#include "ui/pages/shell/PendingOpsView.h"
#include "ui_kit/TextBlock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <optional>

#include <cstdio>
#include <unistd.h>

namespace {

// The driven program keeps its own clock: keys go straight to the box, with no time made up between them.
bool typeInto(const QString &name, const QString &text)
{
    QWidget *target = test_support::shown(name);
    if (!target)
        return false;
    target->setFocus();
    for (const QChar c : text) {
        // An "a" (0x61) goes as a key click; an "é" (0xE9) is past 0x7F and takes the path below.
        if (c.unicode() < 0x80) {
            QTest::keyClick(target, c.toLatin1());
            continue;
        }
        // QTest knows keys of ASCII letters only; Arabic and accented ones come as text.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &press);
        QCoreApplication::sendEvent(target, &release);
    }
    return true;
}

// Through the window, as the platform hands a scanner's keys in.
bool burstInto(QWidget *top, const QString &code)
{
    // The handle is null until the native window exists, and the driver's window pointer may have
    // been cleared; both answer false.
    QWindow *window = top ? top->windowHandle() : nullptr;
    if (!window)
        return false;
    for (const QChar c : code)
        QTest::keyClick(window, c.toLatin1());
    QTest::keyClick(window, Qt::Key_Return);
    return true;
}

// Waits sample their condition at this interval, so a state that comes and goes between two looks
// is missed.
constexpr int lookEveryMs = 40;
constexpr int defaultBoundMs = 20000;

// Labels and buttons give their text as it was set, so markup and the "&" of a shortcut are part
// of it. Other kinds fall back on the accessible name, which may be empty; shownTexts leaves empty
// ones out.
QString shownText(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (const auto *field = qobject_cast<const QLineEdit *>(widget))
        return field->text();
    if (const auto *box = qobject_cast<const QComboBox *>(widget))
        return box->currentText();
    if (const auto *icon = qobject_cast<const IcText *>(widget))
        return icon->source();
    if (const auto *block = qobject_cast<const TextBlock *>(widget))
        return block->text();
    return widget->accessibleName();
}

// A window the user sees: the print engine's browser is shown only to lay pages out.
bool onScreen(const QWidget *top) { return top->isVisible() && !top->testAttribute(Qt::WA_DontShowOnScreen); }

// Every shown widget of every window (the main one and the dialogs over it).
QList<QWidget *> shownWidgets()
{
    QList<QWidget *> found;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!onScreen(top))
            continue;
        found << top;
        // A dialog is a child of the window it stands over yet a window of its own.
        for (QWidget *widget : top->findChildren<QWidget *>())
            if (widget->isVisible() && widget->window() == top)
                found << widget;
    }
    return found;
}

QStringList shownTexts()
{
    QStringList texts;
    for (const QWidget *widget : shownWidgets())
        if (const QString text = shownText(widget); !text.isEmpty())
            texts << text;
    return texts;
}

// Empty without a stack, without a page or for a page without a name, so a waitTop with no name is
// met in each of these cases.
QString topPage()
{
    PageStack *stack = PageStack::root();
    QWidget *page = stack ? stack->currentWidget() : nullptr;
    return page ? page->objectName() : QString();
}

std::optional<Qt::Key> keyNamed(const QString &name)
{
    static const QHash<QString, Qt::Key> keys{{"Return", Qt::Key_Return}, {"Escape", Qt::Key_Escape},
                                              {"Back", Qt::Key_Back},     {"Tab", Qt::Key_Tab},
                                              {"Backspace", Qt::Key_Backspace}};
    const auto found = keys.find(name);
    return found == keys.end() ? std::nullopt : std::optional<Qt::Key>(*found);
}

// The window as the user sees it: the dialogs open over it drawn where they stand.
QPixmap withDialogs(QWidget &window)
{
    QPixmap picture = window.grab();
    QPainter painter(&picture);
    // Both corners are screen positions without the frame: a dialog at (300, 200) over a window at
    // (100, 50) is drawn at (200, 150).
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top != &window && onScreen(top) && !top->isMinimized())
            painter.drawPixmap(top->geometry().topLeft() - window.geometry().topLeft(), top->grab());
    return picture;
}

// The operations the pending page lists, as its cards show them.
QJsonArray pendingShown()
{
    QJsonArray shown;
    // When the list is not shown the loop never starts, so the test gets the same empty array as
    // for a list without rows.
    const auto *list = test_support::shown<PendingOpsView>(QStringLiteral("pend.list"));
    for (int row = 0; list && row < list->operations()->rowCount(); ++row) {
        const PendingOp &op = list->operations()->operation(row);
        shown.append(QJsonObject{{"id", op.id}, {"kind", op.kind}, {"tp", op.tp}, {"unknown", op.outcomeUnknown()}});
    }
    return shown;
}

// A window of the program the user would see that is not the main one, a dialog over it or a
// popup: a widget shown before it was put inside another becomes one, however briefly.
bool isStray(const QWidget &widget, const QWidget *main)
{
    if (!widget.isWindow() || &widget == main || widget.testAttribute(Qt::WA_DontShowOnScreen))
        return false;
    // windowType leaves out the hint flags, so a frameless dialog still compares equal to
    // Qt::Dialog.
    const Qt::WindowType type = widget.windowType();
    return type != Qt::Dialog && type != Qt::Sheet && type != Qt::Popup && type != Qt::ToolTip;
}

QString describe(const QWidget &widget)
{
    return QStringLiteral("%1 \"%2\" %3x%4")
        .arg(QString::fromLatin1(widget.metaObject()->className()), widget.objectName())
        .arg(widget.width())
        .arg(widget.height());
}

// Presses a painted control of the pending page's cards ("pend.again.7"), scrolled into view.
bool pressInPendingList(const QString &key)
{
    auto *list = test_support::shown<PendingOpsView>(QStringLiteral("pend.list"));
    // The part after the last dot is the operation's id: "pend.again.7" looks for the row of
    // operation 7. Text that is no number becomes 0, and a negative row means there is nothing to
    // press.
    const int row = list ? list->operations()->rowOf(key.section(u'.', -1).toLongLong()) : -1;
    if (row < 0)
        return false;
    list->scrollTo(list->operations()->index(row), QAbstractItemView::PositionAtTop);
    // Lets events left by the scrolling run first, because the click needs the control's place
    // after the scroll.
    QCoreApplication::processEvents();
    const QRect place = list->rectOf(key);
    if (place.isEmpty())
        return false;
    // An item view gets its mouse events on the viewport, and the rectangle is taken as measured
    // from there.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
    return true;
}

}

// The window owns the driver as its child, so a caller creates it with new and keeps no pointer to
// it.
WindowDriver::WindowDriver(QWidget &window)
    : QObject(&window), window_(&window), input_(STDIN_FILENO, QSocketNotifier::Read)
{
    connect(&input_, &QSocketNotifier::activated, this, &WindowDriver::readInput);
    qApp->installEventFilter(this);
}

bool WindowDriver::eventFilter(QObject *watched, QEvent *event)
{
    // The application's filter also sees events of objects that are not widgets, such as QWindow,
    // for which the cast would be wrong.
    if (event->type() == QEvent::Paint && watched->isWidgetType())
        notePaint(*static_cast<QWidget *>(watched));
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        const auto &widget = *static_cast<QWidget *>(watched);
        // Described at once, as the widget may be gone or resized by the time the test asks for
        // the strays.
        if (isStray(widget, window_))
            strays_ << describe(widget);
    }
    return false;
}

// A picture drawn while the window is hidden (an off-screen grab) is no frame the user sees.
void WindowDriver::notePaint(const QWidget &widget)
{
    const QString name = widget.objectName();
    // The first time stands for good: a widget painted again, or another one of the same name,
    // does not replace it.
    if (name.isEmpty() || firstPainted_.contains(name) || !onScreen(widget.window()) || !widget.isVisible())
        return;
    // Kept as milliseconds since the clock's epoch, so the test can subtract a reading of its own:
    // 5230.5 here against 5000.0 there makes 230.5 ms.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    firstPainted_.insert(name, std::chrono::duration<double, std::milli>(now).count());
}

void WindowDriver::readInput()
{
    char chunk[4096];
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    // Zero is the end of input and a negative count an error. A closed input stays readable, so a
    // notifier left on would fire again and again.
    if (got <= 0) {
        // The test has gone: nobody drives the program any more.
        input_.setEnabled(false);
        return;
    }
    // One read can bring part of a line or several lines. What follows the last newline stays in
    // the buffer until a later read completes it.
    buffer_.append(chunk, int(got));
    for (qsizetype end = buffer_.indexOf('\n'); end >= 0; end = buffer_.indexOf('\n')) {
        // A line that is no JSON object gives an empty one, which run answers as an unknown
        // command, so the test still gets one reply for each line.
        queue_ << QJsonDocument::fromJson(buffer_.left(end)).object();
        buffer_.remove(0, end + 1);
    }
    runNext();
}

// Called after a read and after each reply. While a command is under way new ones only queue up,
// which keeps the replies in the order of the commands.
void WindowDriver::runNext()
{
    if (busy_ || queue_.isEmpty())
        return;
    // Set before run, which may reply before it returns and so clear it again.
    busy_ = true;
    run(queue_.takeFirst());
}

// Each command must end here exactly once. Without a reply the queue stands still; with two, the
// next command could start while another is still under way.
void WindowDriver::reply(bool ok, const QJsonObject &extra)
{
    QJsonObject answer = extra;
    answer["ok"] = ok;
    std::printf("reply %s\n", QJsonDocument(answer).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    busy_ = false;
    // Going through the event loop keeps a row of quick commands from nesting run inside reply,
    // and gives events already posted a chance to be handled in between.
    QTimer::singleShot(0, this, &WindowDriver::runNext);
}

// The first look comes one interval after the start, and the condition is tested before the bound.
// With "ms" 100 the looks fall at about 40, 80 and 120 ms, and the one at 120 still succeeds if
// the condition holds by then.
void WindowDriver::waitUntil(const QJsonObject &command, std::function<bool()> condition,
                             std::function<QJsonObject()> told)
{
    const int bound = command.value("ms").toInt(defaultBoundMs);
    auto *timer = new QTimer(this);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    connect(timer, &QTimer::timeout, this, [this, timer, clock, bound, condition, told] {
        const bool met = condition();
        if (!met && clock->elapsed() < bound)
            return;
        // The timer is still emitting the signal that runs this lambda, so it may not be deleted
        // on the spot.
        timer->deleteLater();
        // The extra values are asked for only on success, when they exist; the top page is added
        // on failure too, to show where the program stood.
        QJsonObject answer = met && told ? told() : QJsonObject();
        answer["top"] = topPage();
        reply(met, answer);
    });
    timer->start(lookEveryMs);
}

// Every branch replies itself or passes that duty to a wait or a PaintWatch. A new branch must do
// the same, or the driver stays busy.
void WindowDriver::run(const QJsonObject &command)
{
    const QString what = command.value("do").toString();
    const QString name = command.value("name").toString();
    const QString text = command.value("text").toString();
    if (what == "wait")
        return waitUntil(command, [name] { return test_support::shown(name) != nullptr; });
    // Met at the first look if the widget was painted before the command arrived, since it reads
    // the record and not new events.
    if (what == "firstPaint")
        return waitUntil(command, [this, name] { return firstPainted_.contains(name); },
                         [this, name] { return QJsonObject{{"at", firstPainted_.value(name)}}; });
    if (what == "waitEnabled")
        return waitUntil(command, [name] {
            const QWidget *widget = test_support::shown(name);
            return widget && widget->isEnabled();
        });
    // A control that is not shown meets neither this wait nor waitEnabled.
    if (what == "waitDisabled")
        return waitUntil(command, [name] {
            const QWidget *widget = test_support::shown(name);
            return widget && !widget->isEnabled();
        });
    if (what == "waitTop")
        return waitUntil(command, [name] { return topPage() == name; });
    if (what == "waitText")
        return waitUntil(command, [text] { return shownTexts().join('\n').contains(text); });
    if (what == "click")
        return reply(test_support::click(name));
    if (what == "type" || what == "retype") {
        // Only a line edit is emptied; on another kind of widget "retype" just types.
        auto *field = test_support::shown<QLineEdit>(name);
        if (field && what == "retype")
            field->clear();
        return reply(typeInto(name, text));
    }
    if (what == "key") {
        const auto key = keyNamed(command.value("key").toString());
        QWidget *target = test_support::shown(name);
        if (!key || !target)
            return reply(false);
        QTest::keyClick(target, *key);
        return reply(true);
    }
    if (what == "burst")
        return reply(burstInto(window_, text));
    if (what == "burstPainted" || what == "keyPainted") {
        const auto told = [this](bool painted, double ms) { reply(painted, {{"ms", ms}}); };
        // The watch must be in place before the keys go out, as they may cause the paint while
        // they are being sent.
        new PaintWatch(command.value("paint").toString(), command.value("ms").toInt(defaultBoundMs), told);
        const bool sent = what == "burstPainted" ? burstInto(window_, text) : typeInto(name, text);
        // No reply here even when nothing was sent: the watch still holds the command and answers
        // at the latest when its bound passes.
        if (!sent)
            qWarning("the keys of %s found nowhere to go", qPrintable(what));
        return;
    }
    if (what == "shot")
        return reply(window_ && withDialogs(*window_).save(command.value("path").toString()));
    if (what == "text") {
        const QWidget *widget = test_support::shown(name);
        return reply(widget != nullptr, {{"text", widget ? shownText(widget) : QString()}});
    }
    if (what == "pending")
        return reply(true, {{"operations", pendingShown()}});
    if (what == "press")
        return reply(pressInPendingList(command.value("key").toString()));
    if (what == "texts")
        return reply(true, {{"texts", QJsonArray::fromStringList(shownTexts())}});
    if (what == "watchStalls") {
        stalls_.start();
        return reply(true);
    }
    if (what == "stalls") {
        stalls_.stop();
        return reply(true, {{"longestMs", stalls_.longestMs()}});
    }
    if (what == "refreshing")
        return reply(true, {{"refreshing", SyncService::refreshing()}});
    // The list is never emptied, so a second request repeats the earlier windows, and a window
    // shown twice appears twice.
    if (what == "strays")
        return reply(true, {{"windows", QJsonArray::fromStringList(strays_)}});
    reply(false, {{"error", "unknown command " + what}});
}
