/*
 * Takes the sync log page through one visit: it shows a report holding a known step, copies it to
 * the clipboard, and clears the log only after Yes. The steps build on each other, since the
 * refused clear must leave the line that the accepted one removes.
 */
#include "support/ScreenTest.h"
#include "sync/SyncTrace.h"
#include "ui/pages/shell/SyncLogPage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTextOption>
#include <gtest/gtest.h>

namespace {

class SyncLogScreen : public test_support::ScreenTest {};

}

TEST_F(SyncLogScreen, ShowsTheReportRightToLeftCopiesItAndClearsTheLogOnlyWhenTold)
{
    // Written before the page is created, so the first report already contains it.
    SyncTrace::line(QStringLiteral("خطوة الاختبار الأولى"));
    auto *page = new SyncLogPage;
    auto opened = open(page);
    ASSERT_TRUE(waitUntil([page] { return !page->busy(); }));
    const auto *view = find<QPlainTextEdit>("synclog.text");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->toPlainText().contains("== سجل الخطوات =="));
    EXPECT_TRUE(view->toPlainText().contains("خطوة الاختبار الأولى"));
    EXPECT_EQ(view->layoutDirection(), Qt::RightToLeft) << "the report is Arabic in every language";
    EXPECT_EQ(view->document()->defaultTextOption().textDirection(), Qt::RightToLeft);
    EXPECT_TRUE(view->isReadOnly());

    ASSERT_TRUE(click("synclog.copy"));
    ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }));
    EXPECT_EQ(dialogs().asked().last().title, "Done");
    EXPECT_EQ(dialogs().asked().last().body, "Copied ✓");
    // Compared with the page's own text, so the whole report must be copied.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), page->text());
    answer();

    ASSERT_TRUE(click("synclog.clear"));
    ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }));
    EXPECT_EQ(dialogs().asked().last().title, "Clear the log");
    EXPECT_EQ(dialogs().asked().last().body, "Clear the whole transfer log?");
    answer(false);
    EXPECT_TRUE(SyncTrace::lines().join('\n').contains("خطوة الاختبار الأولى"));

    ASSERT_TRUE(click("synclog.clear"));
    ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }));
    answer(true);
    // Not being busy could already be true before the clearing starts, so the wait also needs the
    // line that stands for an empty log.
    ASSERT_TRUE(waitUntil([&] { return !page->busy() && page->text().contains("(لا خطوات في هذه الجلسة)"); }));
    EXPECT_FALSE(page->text().contains("خطوة الاختبار الأولى"));
    EXPECT_FALSE(page->text().contains("== الملف")) << "sync.log is gone";
    EXPECT_EQ(view->toPlainText(), page->text());
}
