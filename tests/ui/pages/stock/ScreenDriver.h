#pragma once

#include "support/RunTask.h"
#include "ui/GridList.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace test_support {

// A control of the screen by its identifier; fails the test when it is not there.
template <typename T = QWidget>
T *control(const QWidget *root, const QString &id)
{
    T *found = root->findChild<T *>(id);
    EXPECT_NE(found, nullptr) << "no control " << id.toStdString();
    return found;
}

// Runs the deletions a closed page asked for: the test's own code runs outside
// any event loop, and the loops it spins later do not run them.
inline void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

inline void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

// Taps a painted row of a long list by its identifier.
inline bool tapRow(GridList *list, const QString &key)
{
    const QRect at = list->rectOfKey(key);
    if (at.isEmpty())
        return false;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
    return true;
}

}
