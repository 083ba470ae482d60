/*
 * Checks the root widget of the app: its single login page at the start, and how it passes
 * language and palette changes on to pages and to Qt. Each test gets a shown root with a fixed
 * look, English and teal, so the changes start from a known state. Language and theme are set
 * through L and QelTheme, not through the root, which has to follow by itself. Effects that travel
 * through the event loop, such as repaints and button texts, are waited for; layout directions are
 * checked at once.
 */
#include "RorodApp.h"
#include "core/L.h"
#include "support/Pending.h"
#include "support/RunTask.h"
#include "support/ScreenLook.h"
#include "support/TempDataDir.h"
#include "ui/PageStack.h"
#include "ui/RorodPage.h"
#include "ui/widgets.h"
#include "ui_kit/C.h"
#include "ui_kit/QelPalette.h"
#include "ui_kit/QelTheme.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

using test_support::runTask;

namespace {

// A page that counts its paints.
class CountingPage : public RorodPage {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        // The count is extra; the page still draws as usual.
        RorodPage::paintEvent(event);
    }
};

class RootTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_support::useLook("en", "teal");
        RorodApp::loginPage = [] {
            auto *page = new RorodPage;
            page->setObjectName("login");
            return page;
        };
        root = std::make_unique<RorodApp>();
        root->resize(900, 600);
        root->show();
    }
    // Destroys the widgets before the fixture's members go, while dir still stands.
    void TearDown() override { root.reset(); }

    test_support::TempDataDir dir;
    std::unique_ptr<RorodApp> root;
};

}

TEST_F(RootTest, TheLoginPageIsTheOnlyPageAtStartAndEveryReturnToLoginEndsThere)
{
    EXPECT_EQ(root->windowTitle(), "Qel Didov");
    EXPECT_EQ(widgets::appNav(), root->stack());
    ASSERT_EQ(root->stack()->pages().size(), 1);
    EXPECT_EQ(root->stack()->currentWidget()->objectName(), "login");
    EXPECT_EQ(PageStack::loginPage()->objectName(), "login") << "the return to login makes the same page";
}

TEST_F(RootTest, SwitchingTheLanguageTurnsTheRootAnOpenPageAndQtsOwnDialogs)
{
    auto *page = new RorodPage;
    // A push stays pending until its page closes. The result is held here so that the page remains
    // open through all three switches.
    test_support::Pending<QVariant> opened(widgets::push(root->stack()->currentWidget(), page));
    auto *box = new QMessageBox(QMessageBox::NoIcon, "Title", "Text", QMessageBox::Ok | QMessageBox::Cancel, root.get());
    box->open();
    ASSERT_EQ(box->button(QMessageBox::Ok)->text(), "OK");
    // Taken from Qt itself, so the later comparisons do not depend on how Qt spells it in English.
    const QString english = box->button(QMessageBox::Cancel)->text();

    runTask(L::setLang("ar"));
    EXPECT_EQ(root->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(page->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(root->stack()->pages().first()->layoutDirection(), Qt::RightToLeft) << "the page below too";
    EXPECT_EQ(QApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(box->layoutDirection(), Qt::RightToLeft);
    // Qt announces a new translator through events, so the button text may change only after some
    // turns of the event loop.
    EXPECT_TRUE(test_support::waitUntil([&] { return box->button(QMessageBox::Cancel)->text() != english; }))
        << "Qt's own buttons speak Arabic";
    // Looked up in the context Qt uses for its standard buttons, so the test needs no Arabic text
    // of its own.
    EXPECT_EQ(box->button(QMessageBox::Cancel)->text(), QCoreApplication::translate("QPlatformTheme", "Cancel"));
    EXPECT_EQ(QLocale().language(), QLocale::Arabic);

    runTask(L::setLang("fr"));
    EXPECT_EQ(root->layoutDirection(), Qt::LeftToRight);
    // Going straight from Arabic to French shows that a new language takes the place of the last
    // one, without passing through English.
    EXPECT_TRUE(test_support::waitUntil([&] { return box->button(QMessageBox::Cancel)->text() == "Annuler"; }));

    runTask(L::setLang("en"));
    EXPECT_EQ(page->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(box->layoutDirection(), Qt::LeftToRight);
    EXPECT_TRUE(test_support::waitUntil([&] { return box->button(QMessageBox::Cancel)->text() == english; }));
    // Deleting a child takes it off its parent's list, so the root will not delete the box again.
    delete box;
}

TEST_F(RootTest, APaletteChangeRepaintsThePagesAndRecoloursQtsPalette)
{
    auto *page = new CountingPage;
    test_support::Pending<QVariant> opened(widgets::push(root->stack()->currentWidget(), page));
    // The first paint has to be over before the baseline is taken, or it would pass for the
    // repaint that the palette change must cause.
    ASSERT_TRUE(test_support::waitUntil([&] { return page->paints > 0; }));
    const int before = page->paints;
    QelTheme::use(QelPalette::plum);
    EXPECT_TRUE(test_support::waitUntil([&] { return page->paints > before; })) << "repainted without any other cause";
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), C::bg());
    // fromRgba() keeps the alpha of the accent; the plain QColor constructor would drop it.
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), QColor::fromRgba(QelPalette::plum.accent));
}
