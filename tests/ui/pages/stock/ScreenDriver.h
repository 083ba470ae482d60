#pragma once

#include "support/RunTask.h"
#include "ui/GridList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace test_support {

// The message or question open now, if any.
inline QMessageBox *openBox()
{
    for (QWidget *w : QApplication::allWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            return box;
    return nullptr;
}

struct Answered {
    QString title;
    QString text;
};

// Waits for a dialog, presses its button with this label and tells what it said.
inline std::optional<Answered> answerBox(const QString &button)
{
    if (!waitUntil([] { return openBox() != nullptr; }, std::chrono::seconds(10)))
        return std::nullopt;
    QMessageBox *box = openBox();
    const Answered said{box->windowTitle(), box->text()};
    for (QAbstractButton *b : box->buttons())
        if (b->text() == button) {
            b->click();
            waitUntil([box] { return !box->isVisible(); });
            // The task that waited on the dialog resumes through a posted event; let it run
            // before the test goes on (or ends and frees the texts it still holds).
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            return said;
        }
    ADD_FAILURE() << "no button " << button.toStdString() << " on " << said.text.toStdString();
    return said;
}

// A control of the screen by its identifier; fails the test when it is not there.
template <typename T = QWidget>
T *control(const QWidget *root, const QString &id)
{
    T *found = root->findChild<T *>(id);
    EXPECT_NE(found, nullptr) << "no control " << id.toStdString();
    return found;
}

// Runs the deletions a closed page asked for; the test's own code runs outside any event loop.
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
