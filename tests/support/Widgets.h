#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>
#include <chrono>

namespace test_support {

// The shown widget of that type and objectName, in any window (the root and
// the dialogs over it); null when there is none.
template <typename W = QWidget>
W *shown(const QString &name)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (auto *self = qobject_cast<W *>(top); self && top->objectName() == name)
            return self;
        for (W *w : top->findChildren<W *>(name))
            if (w->isVisible())
                return w;
    }
    return nullptr;
}

// The dialog of that type that is open now, else null.
template <typename D>
D *openDialog()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<D *>(top); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// A bare widget of that objectName, to stand for a page on the navigation stack.
QWidget *namedPage(const QString &name);
// Clicks the shown widget of that name in its middle; false when none is shown.
bool click(const QString &name);
// Clicks the widget in its middle through its window, as the mouse does: the
// control under the pointer takes the click and, by its focus policy, the
// keyboard. False when the widget's window could not be made active.
bool clickThrough(QWidget *widget);
// Clicks the shown box of that name, then types the text into whatever holds
// the keyboard as each key comes (see typeKeys); false when no enabled box of
// that name is shown or the click left the keyboard elsewhere.
bool type(const QString &name, const QString &text);
// Clicks the box, then types; false as type() is.
bool typeInto(QWidget *box, const QString &text);
// As type(), over what the box holds: after the click, Ctrl+A selects it all.
bool typeOver(const QString &name, const QString &text);
bool typeOverInto(QWidget *box, const QString &text);
// Types the text key by key as a person does: each key goes through the active
// window to the widget that has the keyboard at that moment, the event loop
// runs between keys, and the clock moves on a person's pace between them, far
// slower than a scanner's burst. Letters of any script.
void typeKeys(const QString &text);
// A scanner's burst: the code's keys and Enter at a scanner's pace, where the keyboard is.
void scan(const QString &code);
// Presses the key where the keyboard is in that window (the window itself when nothing inside has it).
void press(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Leaves the box that has the keyboard as a user does, with Tab.
void tabAway();
// Makes the widget's window the active one, as a click on it would.
bool activate(QWidget *widget);
// The time keys take: the test's fake clock when one is running, else the
// monotonic clock is moved ahead of the real one for the rest of the run.
void passTime(std::chrono::milliseconds by);

}
