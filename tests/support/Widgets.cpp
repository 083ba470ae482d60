#include "support/Widgets.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <QTest>
#include <QWindow>

namespace test_support {

namespace {

using namespace std::chrono_literals;

// A quick typist's pace, still far slower than a scanner's keys (tens of milliseconds).
constexpr std::chrono::milliseconds keyGap = 180ms;
constexpr std::chrono::milliseconds scanGap = 8ms;

// A control whose layout has not settled yet (a strip just shown above it) would
// take the click at the place it is about to leave.
void settleLayout() { QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); }

// Scrolls every area the widget is in until it shows, as a user would before clicking.
void scrollTo(QWidget *widget)
{
    // Layout requests travel up one parent at a time; the widget's place is known once they have.
    for (int turn = 0; turn < 4; ++turn)
        settleLayout();
    for (QWidget *up = widget->parentWidget(); up; up = up->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(up); area && area->widget() && area->widget()->isAncestorOf(widget))
            area->ensureWidgetVisible(widget);
    settleLayout();
}

bool holdsKeyboard(const QWidget *box)
{
    const QWidget *focus = QApplication::focusWidget();
    return focus && (focus == box || box->isAncestorOf(focus));
}

// One key through the window that has the keyboard, as the platform hands keys in.
void key(Qt::Key code, const QString &text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWindow *window = QGuiApplication::focusWindow();
    if (!window)
        return;
    QTest::sendKeyEvent(QTest::Click, window, code, text, modifiers);
}

Qt::Key keyOf(QChar c) { return c.unicode() < 0x80 ? QTest::asciiToKey(char(c.unicode())) : Qt::Key_unknown; }

}

QWidget *namedPage(const QString &name)
{
    auto *widget = new QWidget;
    widget->setObjectName(name);
    return widget;
}

bool click(const QString &name)
{
    settleLayout();
    QWidget *target = shown(name);
    if (!target || !target->isEnabled())
        return false;
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
    return true;
}

bool activate(QWidget *widget)
{
    QWidget *window = widget->window();
    // An activation the platform still has on its way lands first.
    QCoreApplication::processEvents();
    if (window->isActiveWindow() && QGuiApplication::focusWindow() == window->windowHandle())
        return true;
    window->activateWindow();
    return QTest::qWaitForWindowActive(window) && QGuiApplication::focusWindow() == window->windowHandle();
}

bool clickThrough(QWidget *widget)
{
    if (!activate(widget))
        return false;
    scrollTo(widget);
    QWidget *window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      widget->mapTo(window, widget->rect().center()));
    return true;
}

bool typeInto(QWidget *box, const QString &text)
{
    if (!box || !box->isVisible() || !box->isEnabled() || !clickThrough(box) || !holdsKeyboard(box))
        return false;
    typeKeys(text);
    return true;
}

bool type(const QString &name, const QString &text)
{
    settleLayout();
    return typeInto(shown(name), text);
}

bool typeOverInto(QWidget *box, const QString &text)
{
    if (!box || !box->isVisible() || !box->isEnabled() || !clickThrough(box) || !holdsKeyboard(box))
        return false;
    key(Qt::Key_A, QString(), Qt::ControlModifier);
    typeKeys(text);
    return true;
}

bool typeOver(const QString &name, const QString &text)
{
    settleLayout();
    return typeOverInto(shown(name), text);
}

void typeKeys(const QString &text)
{
    for (const QChar c : text) {
        key(keyOf(c), QString(c));
        passTime(keyGap);
        QCoreApplication::processEvents();
    }
}

void scan(const QString &code)
{
    for (const QChar c : code) {
        key(keyOf(c), QString(c));
        passTime(scanGap);
    }
    key(Qt::Key_Return, QStringLiteral("\r"));
    QCoreApplication::processEvents();
}

void press(QWidget *window, Qt::Key code, Qt::KeyboardModifiers modifiers)
{
    if (!activate(window))
        return;
    key(code, QString(), modifiers);
    passTime(keyGap);
    QCoreApplication::processEvents();
}

void tabAway()
{
    key(Qt::Key_Tab, QStringLiteral("\t"));
    passTime(keyGap);
    QCoreApplication::processEvents();
}

}
