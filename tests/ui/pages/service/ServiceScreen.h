#pragma once

#include "support/Fixtures.h"
#include "support/ScreenTest.h"
#include "support/SimGeo.h"
#include "ui/PickBox.h"
#include "ui/pages/service/ServiceTestKit.h"

#include <QFileDialog>
#include <QTest>

namespace service_test {

// The program signed in as the demo's administrator over the fake company,
// with location fixes from the NMEA recording.
class ServiceScreen : public test_support::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        geo = test_support::SimGeo::install();
    }

    // Clicks the control once it is shown and enabled: controls a reload
    // makes show once control is back in the event loop.
    bool tap(const QString &name)
    {
        return waitUntil([&] {
                   QWidget *control = find(name);
                   return control && control->isEnabled();
               })
               && click(name);
    }
    bool typeInto(const QString &name, const QString &text) { return waitFor(name) && type(name, text); }
    // Types any text, Arabic included, as the keyboard delivers it: one key at a time.
    bool typeText(const QString &name, const QString &text) { return typeInto(name, text); }

    // Picks the option of a drop-down as a keyboard user does: the arrow
    // keys step through the options from the one shown.
    bool pick(const QString &name, int index)
    {
        if (!waitFor(name))
            return false;
        auto *box = find<PickBox>(name);
        if (!box->isEnabled())
            return false;
        box->setFocus();
        while (box->currentIndex() < index) {
            const int before = box->currentIndex();
            QTest::keyClick(box, Qt::Key_Down);
            if (box->currentIndex() == before)
                return false;
        }
        return box->currentIndex() == index;
    }

    // Draws one stroke through the points with the left button held.
    static void drag(QWidget *widget, const QList<QPoint> &points)
    {
        QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, points.first());
        for (const QPoint &point : points.mid(1))
            QTest::mouseMove(widget, point);
        QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, points.last());
    }

    // Chooses the file in the file dialog the screen opened.
    bool choosePicture(const QString &path)
    {
        QFileDialog *dialog = nullptr;
        waitUntil([&] { return (dialog = test_support::openDialog<QFileDialog>()) != nullptr; });
        if (!dialog)
            return false;
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept();
        return true;
    }

    // Answers the message or question waiting now, once one is.
    bool answerNext(const QVariant &value = {})
    {
        if (!waitUntil([&] { return dialogs().waiting() > 0; }))
            return false;
        answer(value);
        return true;
    }

    // Lets the rows that place their controls on a posted request (the
    // header's actions) finish before a picture is taken.
    static void settle()
    {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // Answers the next message and tells whether it had this title and text.
    ::testing::AssertionResult answered(const QString &title, const QString &body)
    {
        if (!answerNext())
            return ::testing::AssertionFailure() << "no message came";
        const auto &asked = dialogs().asked().last();
        if (asked.title == title && asked.body == body)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the message was \"" << asked.title.toStdString() << "\": \"" << asked.body.toStdString() << "\"";
    }

    QString lastAsked() const { return dialogs().asked().isEmpty() ? QString() : dialogs().asked().last().body; }

    std::shared_ptr<test_support::SimGeo> geo;
};

}
