#include "support/Widgets.h"

#include <QKeyEvent>
#include <QTest>

namespace test_support {

bool click(const QString &name)
{
    // A control whose layout has not settled yet (a strip just shown above it) would
    // take the click at the place it is about to leave.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QWidget *target = shown(name);
    if (!target || !target->isEnabled())
        return false;
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
    return true;
}

bool type(const QString &name, const QString &text)
{
    QWidget *target = shown(name);
    if (!target)
        return false;
    target->setFocus();
    for (const QChar c : text) {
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

void press(QWidget *window, Qt::Key key)
{
    QWidget *focus = window->focusWidget();
    QTest::keyClick(focus ? focus : window, key);
}

}
