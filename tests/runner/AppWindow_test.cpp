/*
 * Checks when the main window appears and how it swaps and frees what it shows. A window opens
 * hidden, gets a root widget through SetRoot and becomes visible after that root has painted a
 * frame, so most tests run the event loop until the window is revealed. Event filters, a graphics
 * effect and destroyed signals record the order of painting, showing and deletion. The other tests
 * cover a root replaced from its own click, the print host going before the root, and raising a
 * minimised window.
 */
#include "runner/AppWindow.h"
#include "runner/WinPrintHost.h"
#include "support/RunTask.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsEffect>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using test_support::waitUntil;

namespace {

// Records, in order, the paints of the root and the shows of the window.
class EventLog : public QObject {
public:
    std::vector<std::string> entries;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            entries.push_back(watched->objectName().toStdString() + " painted");
        else if (event->type() == QEvent::Show)
            entries.push_back(watched->objectName().toStdString() + " shown");
        // False lets the event go on to its receiver; true would swallow the paint or show under
        // test.
        return false;
    }
};

// An effect that records what each of its draws goes into, as the kit's cards ask.
class DeviceWatch : public QGraphicsEffect {
public:
    std::vector<int> devices;

protected:
    void draw(QPainter *painter) override
    {
        devices.push_back(painter->device() ? painter->device()->devType() : -1);
        // The source still has to be drawn, or the widget with this effect would be missing from
        // the frame.
        drawSource(painter);
    }
};

// Made without a parent because SetRoot takes the widget over; the window tests see it destroyed
// along with the window.
QWidget *namedRoot(const char *name)
{
    auto *root = new QWidget;
    root->setObjectName(QString::fromLatin1(name));
    return root;
}

// Several rounds, since handling one event may post the next. Meant for checks that something does
// not happen, where there is no condition to wait for.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

TEST(AppWindow, OpensTitledAtItsPlaceAndSizeAndHidden)
{
    AppWindow window;
    ASSERT_TRUE(window.Open());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Qel Didov"));
    EXPECT_EQ(window.pos(), QPoint(10, 10));
    EXPECT_EQ(window.size(), QSize(1280, 720));
    EXPECT_NE(window.PrintHost(), nullptr);
    settle();
    EXPECT_FALSE(window.isVisible()) << "no root has painted yet";
}

TEST(AppWindow, ShowsOnlyOnceItsRootHasPaintedAFrame)
{
    AppWindow window;
    window.setObjectName(QStringLiteral("window"));
    ASSERT_TRUE(window.Open());
    EventLog log;
    window.installEventFilter(&log);
    QWidget *root = namedRoot("root");
    root->installEventFilter(&log);
    // Set up before SetRoot, so the signal cannot be missed.
    QSignalSpy revealed(&window, &AppWindow::Revealed);

    window.SetRoot(root);
    EXPECT_FALSE(window.isVisible()) << "the frame comes from the event loop, after the caller is done";
    ASSERT_TRUE(waitUntil([&] { return revealed.count() == 1; }));
    EXPECT_TRUE(window.isVisible());
    ASSERT_FALSE(log.entries.empty());
    EXPECT_EQ(log.entries.front(), "root painted");
    EXPECT_EQ(root->size(), QSize(1280, 720)) << "the root fills the window";
    // The log is declared after the window and is destroyed first, so the filters come off while
    // both are alive.
    root->removeEventFilter(&log);
    window.removeEventFilter(&log);
}

TEST(AppWindow, TheFrameDrawnBeforeTheWindowShowsIsAnImageAsTheWindowsOwn)
{
    AppWindow window;
    ASSERT_TRUE(window.Open());
    QWidget *root = namedRoot("root");
    // The child widget owns the effect and goes with the root, so this pointer is good while the
    // window keeps that root.
    auto *watch = new DeviceWatch;
    (new QWidget(root))->setGraphicsEffect(watch);
    window.SetRoot(root);
    ASSERT_TRUE(waitUntil([&] { return window.IsRevealed(); }));
    ASSERT_FALSE(watch->devices.empty());
    // The first entry is the frame drawn ahead of the show; later ones may go elsewhere.
    EXPECT_EQ(watch->devices.front(), QInternal::Image) << "a card draws straight into it";
}

TEST(AppWindow, RootReplacedByItsOwnButtonGoesOnceTheClickIsOver)
{
    AppWindow window;
    ASSERT_TRUE(window.Open());
    auto *first = new QPushButton;
    window.SetRoot(first);
    ASSERT_TRUE(waitUntil([&] { return window.IsRevealed(); }));
    // Clears itself when the button is deleted, so it can be asked safely afterwards.
    QPointer<QWidget> gone = first;
    QWidget *second = namedRoot("second");
    // The root is replaced while the button is still sending its signal. Deleting it at once would
    // destroy an object whose code is still running, so the deletion has to be deferred.
    QObject::connect(first, &QPushButton::clicked, &window, [&] { window.SetRoot(second); });

    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(window.Root(), second);
    EXPECT_FALSE(gone.isNull()) << "still alive while its click is handled";
    // What the event loop does once the click is over; a test outside one has to ask.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_TRUE(waitUntil([&] { return second->isVisible(); }));
    EXPECT_EQ(second->size(), QSize(1280, 720));
}

TEST(AppWindow, PrintHostGoesBeforeTheRoot)
{
    const struct {
        const char *how;
        bool close;
    } cases[] = {{"closed", true}, {"destroyed while open", false}};
    for (const auto &c : cases) {
        // Outlives the block below, because the destroyed handlers still write to it while the
        // window is being torn down.
        std::vector<std::string> order;
        {
            AppWindow window;
            ASSERT_TRUE(window.Open());
            QObject::connect(window.PrintHost(), &QObject::destroyed, [&] { order.push_back("print host"); });
            QWidget *root = namedRoot("root");
            QObject::connect(root, &QObject::destroyed, [&] { order.push_back("root"); });
            window.SetRoot(root);
            ASSERT_TRUE(waitUntil([&] { return window.IsRevealed(); }));
            if (c.close) {
                window.close();
                EXPECT_EQ(window.PrintHost(), nullptr) << c.how;
                // Closing drops the print host at once, but the root goes later through the event
                // loop. Both must be gone while the window object itself still exists.
                EXPECT_TRUE(waitUntil([&] { return order.size() == 2; })) << c.how;
            }
        }
        EXPECT_THAT(order, ElementsAre("print host", "root")) << c.how;
    }
}

TEST(AppWindow, RaiseRestoresAMinimisedWindowButNeverShowsOneBeforeItsFrame)
{
    AppWindow window;
    ASSERT_TRUE(window.Open());
    // There is no root yet, so raising must not show an empty window; settle gives a wrongly
    // posted show the time to arrive.
    window.RestoreAndRaise();
    settle();
    EXPECT_FALSE(window.isVisible());

    window.SetRoot(namedRoot("root"));
    ASSERT_TRUE(waitUntil([&] { return window.IsRevealed(); }));
    window.showMinimized();
    ASSERT_TRUE(waitUntil([&] { return window.isMinimized(); }));
    window.RestoreAndRaise();
    EXPECT_TRUE(waitUntil([&] { return !window.isMinimized() && window.isVisible(); }));
}

}
