#include "support/Widgets.h"

#include <QTest>

namespace test_support {

bool click(const QString &name)
{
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
    QTest::keyClicks(target, text);
    return true;
}

void press(QWidget *window, Qt::Key key)
{
    QWidget *focus = window->focusWidget();
    QTest::keyClick(focus ? focus : window, key);
}

}
