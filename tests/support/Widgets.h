#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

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

// Clicks the shown widget of that name in its middle; false when none is shown.
bool click(const QString &name);
// Types the text into the shown widget of that name, as keys (letters of any script); false when none is shown.
bool type(const QString &name, const QString &text);
// Presses the key where the window's keyboard focus is (the window itself when nothing inside has it).
void press(QWidget *window, Qt::Key key);

}
