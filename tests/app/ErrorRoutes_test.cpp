/*
 * Checks that an exception from a paint, a mouse press or a coroutine nobody awaits ends in the
 * crash log and a notice while the program goes on. Faulty supplies the first two, and FaultyPage
 * sets it beside a working button to show that later events still arrive. The fake clock separates
 * errors that share a notice from one that gets its own.
 */
#include "RorodApp.h"
#include "core/Crash.h"
#include "core/L.h"
#include "support/CrashEntries.h"
#include "support/FakeClock.h"
#include "support/ScreenTest.h"
#include "ui/NoticeBar.h"
#include "ui/PrimaryButton.h"
#include "ui/RorodPage.h"

#include <QFile>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A part of a screen that fails when it is painted first and whenever it is pressed.
class Faulty : public QWidget {
public:
    Faulty()
    {
        setObjectName("faulty");
        setMinimumSize(200, 60);
    }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The count rises before the throw, so the second paint finds 1 and draws; counted
        // afterwards, it would stay 0 and every paint would fail.
        if (paints++ == 0)
            throw std::runtime_error("paint failed");
        QPainter(this).drawText(rect(), "drawn");
    }
    void mousePressEvent(QMouseEvent *) override { throw std::logic_error("press failed"); }
};

// A page with the faulty part beside a button that works.
class FaultyPage : public RorodPage {
public:
    FaultyPage()
    {
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        faulty = new Faulty;
        column->addWidget(faulty);
        auto *button = new PrimaryButton("Works", "works");
        connect(button, &QAbstractButton::clicked, this, [this] { ++presses; });
        column->addWidget(button);
        setBody(body);
    }
    Faulty *faulty;
    int presses = 0;
};

// The co_return is never reached, but it makes this a coroutine, so the exception goes into the
// task instead of out of the call.
QCoro::Task<> failLater() { throw std::runtime_error("nobody caught this"); co_return; }

class ErrorRoutes : public test_support::ScreenTest {
protected:
    NoticeBar *notice() const { return NoticeBar::in(root()); }
    test_support::FakeClock clock;
};

}

TEST_F(ErrorRoutes, AnExceptionInAPaintOrAnEventHandlerIsLoggedAndNoticedOnceWhileTheProgramGoesOn)
{
    auto *page = new FaultyPage;
    auto opened = open(page);
    ASSERT_TRUE(waitUntil([&] { return page->faulty->paints > 0; }));
    ASSERT_TRUE(waitUntil([&] { return notice() != nullptr; }));
    QPointer<NoticeBar> first = notice();
    EXPECT_EQ(test_support::crashLabels(), QStringList({"Framework"}));
    EXPECT_EQ(first->objectName(), "error.notice");

    ASSERT_TRUE(click("faulty"));
    EXPECT_EQ(test_support::crashLabels(), QStringList({"Framework", "Framework"}));
    // Lets queued work run first, so that a second notice waiting in the queue would show up in
    // the comparison.
    QCoreApplication::processEvents();
    EXPECT_EQ(notice(), first.data()) << "one notice for errors within ten seconds";

    ASSERT_TRUE(click("works"));
    EXPECT_EQ(page->presses, 1);
    // Unlike update(), repaint() paints before it returns, so the count can be checked at once.
    page->faulty->repaint();
    EXPECT_GE(page->faulty->paints, 2) << "it paints again";
    QFile file(Crash::filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(log.contains("Framework: paint failed")) << log.toStdString();
    EXPECT_TRUE(log.contains("Framework: press failed")) << log.toStdString();
}

TEST_F(ErrorRoutes, AnErrorOfWorkNobodyWaitsForIsLoggedUnderPlatformAndNoticed)
{
    Crash::run(failLater());
    ASSERT_TRUE(waitUntil([&] { return notice() != nullptr; }));
    EXPECT_EQ(test_support::crashLabels(), QStringList({"Platform"}));
    EXPECT_EQ(notice()->text(), L::t("err.unexpected"));

    clock.advance(11s);
    // Turns null if the first notice is deleted, so a new one counts as different even when it
    // lands at the same address.
    QPointer<NoticeBar> first = notice();
    Crash::run(failLater());
    ASSERT_TRUE(waitUntil([&] { return notice() && notice() != first.data(); })) << "eleven seconds later: a second notice";
}
