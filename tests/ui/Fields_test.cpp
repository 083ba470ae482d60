/*
 * Types into the input boxes with simulated keys and checks which edits they report, which
 * characters they accept and on which side they draw; a last test measures the room an alert
 * takes. Signal spies are attached before the typing, so their counts start from zero. Text typed
 * by keys and text set by code end up in the same box, but only typing may be reported as an edit.
 */
#include "support/ScreenLook.h"
#include "support/TempDataDir.h"
#include "ui/AlertBox.h"
#include "ui/BoxRorod.h"
#include "ui/NumBox.h"
#include "ui_kit/Sym.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The data folder is a member, so it exists before SetUp chooses the look and outlives the widgets
// a test body puts on its stack.
class Fields : public ::testing::Test {
protected:
    void SetUp() override { test_support::useLook("en", "teal"); }
    test_support::TempDataDir dir;
};

}

TEST_F(Fields, TypingReportsEachEditAndEnterSubmits)
{
    BoxRorod box("login.user", {.hint = QString::fromUtf8("🔍 Search")});
    box.show();
    QLineEdit *edit = box.findChild<QLineEdit *>("login.user");
    ASSERT_EQ(edit, box.line());
    EXPECT_EQ(edit->placeholderText(), "Search");
    EXPECT_EQ(box.icon(), Sym::search);
    // Three keys give three edits; Return adds no fourth but sends one submit that carries the
    // whole text.
    QSignalSpy edits(&box, &BoxRorod::edited), submits(&box, &BoxRorod::submitted);
    QTest::keyClicks(edit, "abc");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edits.size(), 3);
    ASSERT_EQ(submits.size(), 1);
    EXPECT_EQ(submits[0][0].toString(), "abc");

    box.setText("abc");
    box.setText("new");
    EXPECT_EQ(edits.size(), 3) << "text set by code is not an edit";
    EXPECT_EQ(edit->cursorPosition(), 3);
}

TEST_F(Fields, ObscuredTextIsOneLineOfDotsAndTheMaximumLengthCutsTyping)
{
    // Obscuring wins over maxLines = 3: the box must hold a single-line editor and no multi-line
    // one. Of the six keys typed below, the limit of 4 keeps 1234.
    BoxRorod secret("login.pass", {.hint = "Password", .obscure = true, .maxLines = 3, .maxLength = 4});
    ASSERT_NE(secret.line(), nullptr);
    EXPECT_EQ(secret.lines(), nullptr);
    EXPECT_EQ(secret.line()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(secret.line()->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, secret.line()), 0x2022);
    QTest::keyClicks(secret.line(), "123456");
    EXPECT_EQ(secret.text(), "1234");

    BoxRorod note("srv.finnote", {.hint = "Note", .height = 70, .maxLines = 3, .maxLength = 5});
    ASSERT_NE(note.lines(), nullptr);
    QSignalSpy edits(&note, &BoxRorod::edited);
    QTest::keyClicks(note.lines(), "abcdefg");
    EXPECT_EQ(note.text(), "abcde");
    note.setText("xy");
    EXPECT_EQ(note.text(), "xy");
    EXPECT_EQ(edits.last()[0].toString(), "abcde") << "text set by code is not an edit";
}

// A note typed in Arabic starts at the right, where its hint stood, and moves
// with the box when its direction changes.
TEST_F(Fields, ALongTextBoxKeepsItsLinesOnTheReadingSide)
{
    QWidget host;
    host.setLayoutDirection(Qt::RightToLeft);
    auto *note = new BoxRorod("vis.note", {.hint = "Note", .height = 84, .maxLines = 3}, &host);
    note->resize(400, 84);
    host.resize(400, 84);
    host.show();
    auto *editor = note->findChild<QPlainTextEdit *>("vis.note");
    ASSERT_NE(editor, nullptr);
    editor->setPlainText(QString::fromUtf8("نقدًا"));
    // The ink is measured anew on each call, so the second check sees the text after the turn. The
    // direction is set on the host and has to reach the editor through its parents.
    const auto ink = [&] { return test_support::inkRect(editor->viewport()); };
    EXPECT_GT(ink().left(), editor->viewport()->width() / 2) << "right to left";
    host.setLayoutDirection(Qt::LeftToRight);
    EXPECT_LT(ink().right(), editor->viewport()->width() / 2) << "left to right";
}

TEST_F(Fields, NumBoxTakesDigitsAndOneDecimalPointOnly)
{
    NumBox amount("pay.amount", {.hint = "0.00"});
    amount.show();
    // The minus, the second point and the x are refused and the rest is kept in order, which
    // leaves 12.50.
    QTest::keyClicks(amount.line(), "-12.5.0x");
    EXPECT_EQ(amount.text(), "12.50");
    amount.setText(QString::fromUtf8("١٢٫٥"));
    EXPECT_TRUE(amount.line()->hasAcceptableInput()) << "Arabic-Indic digits are digits too";
    EXPECT_EQ(amount.line()->layoutDirection(), Qt::LeftToRight);
}

TEST_F(Fields, AnEmptyAlertTakesNoSpace)
{
    QWidget host;
    auto *column = new QVBoxLayout(&host);
    // Without margins and spacing, the y of the widget below equals the height the alert takes.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *alert = new AlertBox;
    auto *below = new QWidget;
    below->setFixedHeight(20);
    column->addWidget(alert);
    column->addWidget(below);
    column->addStretch();
    host.resize(300, 200);
    host.show();
    test_support::grabShot(&host);
    EXPECT_EQ(alert->objectName(), "alert");
    EXPECT_EQ(below->y(), 0);
    alert->setText("Wrong password");
    test_support::grabShot(&host);
    EXPECT_GT(below->y(), 20);
    alert->setText("");
    test_support::grabShot(&host);
    EXPECT_EQ(below->y(), 0);
}
