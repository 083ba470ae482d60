/*
 * Tests that a TimeBox shows and takes its time as hours, then minutes, in English and in Arabic,
 * and emits picked for typing but not for setTime.
 */
#include "support/ScreenLook.h"
#include "support/TempDataDir.h"
#include "ui/TimeBox.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>

TEST(TimeBox, ReadsHoursFirstInEveryLanguageAndReportsOnlyTheUsersChange)
{
    test_support::TempDataDir dir;
    for (const char *lang : {"en", "ar"}) {
        test_support::useLook(lang, "teal");
        TimeBox box(QTime(16, 40), "vis.time");
        box.show();
        QTimeEdit *editor = box.findChild<QTimeEdit *>("vis.time");
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->findChild<QLineEdit *>()->text(), "16:40") << lang;

        QSignalSpy picked(&box, &TimeBox::picked);
        box.setTime(QTime(8, 0));
        EXPECT_EQ(picked.size(), 0) << lang << ": a time set by code is no pick";
        // The section is selected first, so the typed digits replace it: "09" and "05" turn 08:00
        // into 09:05.
        editor->setSelectedSection(QDateTimeEdit::HourSection);
        QTest::keyClicks(editor, "09");
        editor->setSelectedSection(QDateTimeEdit::MinuteSection);
        QTest::keyClicks(editor, "05");
        EXPECT_EQ(box.time(), QTime(9, 5)) << lang;
        EXPECT_EQ(editor->findChild<QLineEdit *>()->text(), "09:05") << lang;
        // Typing may emit more than once on the way, so only the last value is compared.
        ASSERT_FALSE(picked.isEmpty());
        EXPECT_EQ(picked.last()[0].toTime(), QTime(9, 5)) << lang;
    }
    // The layout direction belongs to the whole application, and the last pass was in Arabic, so
    // it is put back for later tests.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}
