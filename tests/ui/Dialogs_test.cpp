/*
 * Drives the dialogs behind showMessage, ask, chooseOne and promptText as a user would, by
 * buttons, keys, Escape and closing the window, and checks the answer that comes back. A test
 * holds the unfinished call in a Pending, finds the open window through the fixture's dialog(),
 * acts on it, then waits for the result and compares it. Other tests cover layout order by
 * language, the character limit, a parent deleted under its dialogs, and the details toggle of
 * shortened texts. The last one checks widgets::setText on a plain QLineEdit.
 */
#include "core/L.h"
#include "support/Pending.h"
#include "support/ScreenLook.h"
#include "support/TempDataDir.h"
#include "support/Widgets.h"
#include "ui/BoxRorod.h"
#include "ui/KitDialog.h"
#include "ui/PromptDialog.h"
#include "ui/SoftButton.h"
#include "ui/widgets.h"
#include "ui_kit/C.h"
#include "ui_kit/MoreText.h"
#include "ui_kit/Sym.h"
#include "ui_kit/TextBlock.h"

#include <QLineEdit>
#include <QKeySequence>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using test_support::click;
using test_support::openDialog;
using test_support::Pending;
using test_support::shown;

namespace {

using Answer = std::optional<QString>;

// The members are public because the case tables below hold lambdas without captures, which get
// the fixture as an argument and call escape(), closeWindow() and dialog() on it from outside the
// class.
class DialogsTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // Given again before each test, so a test that switches the language to Arabic does not
        // decide the texts the next one sees.
        test_support::useLook("en", "teal");
        screen.resize(800, 600);
        screen.show();
    }

    // The dialog that is open now; fails the test when none opened.
    KitDialog *dialog()
    {
        KitDialog *open = nullptr;
        // The window may appear only after some turns of the event loop, so this polls and keeps
        // the pointer it found. ASSERT cannot be used in a function that returns a value, so null
        // can still come back after a failure; callers that go on to use the dialog check for it.
        EXPECT_TRUE(test_support::waitUntil([&] { return (open = openDialog<KitDialog>()) != nullptr; }))
            << "no dialog opened";
        return open;
    }

    void escape() { test_support::press(dialog(), Qt::Key_Escape); }
    void closeWindow() { dialog()->close(); }

    // Declared before screen, so the directory outlives the window when the members are destroyed
    // in reverse order.
    test_support::TempDataDir dir;
    QWidget screen;
};

// Tells a missing title area from an empty one: ask() with an empty title gives the placeholder
// text, while chooseOne() with an empty title gives an empty string.
QString titleOf(KitDialog *dialog)
{
    auto *title = dialog->findChild<TextBlock *>("dlg.title");
    return title ? title->text() : QStringLiteral("<no title area>");
}

}

TEST_F(DialogsTest, MessageClosesByItsButtonEscapeOrTheWindow)
{
    // An ASSERT inside one of these lambdas only leaves the lambda. If a click fails, the test
    // goes on, and the wait on shownMessage below reports the dialog that is still open.
    for (const auto &dismiss : std::vector<std::function<void()>>{
             [] { ASSERT_TRUE(click("dlg.ok")); }, [this] { escape(); }, [this] { closeWindow(); }}) {
        Pending<void> shownMessage(widgets::showMessage(&screen, "Title", "Body"));
        ASSERT_NE(dialog(), nullptr);
        EXPECT_EQ(titleOf(dialog()), "Title");
        // Checked before dismissing, to prove that the task really waits for the user and does not
        // finish as soon as the window is up.
        EXPECT_FALSE(shownMessage.done());
        dismiss();
        ASSERT_TRUE(shownMessage.wait());
        EXPECT_EQ(openDialog<KitDialog>(), nullptr);
    }
}

TEST_F(DialogsTest, ConfirmationIsTrueOnlyForYes)
{
    struct Case {
        const char *name;
        std::function<void(DialogsTest &)> act;
        bool answer;
    } cases[] = {
        {"yes", [](DialogsTest &) { ASSERT_TRUE(click("dlg.yes")); }, true},
        {"no", [](DialogsTest &) { ASSERT_TRUE(click("dlg.no")); }, false},
        {"Escape", [](DialogsTest &t) { t.escape(); }, false},
        {"window closed", [](DialogsTest &t) { t.closeWindow(); }, false},
    };
    for (const Case &c : cases) {
        Pending<bool> asked(widgets::ask(&screen, "", "Delete it?"));
        ASSERT_NE(dialog(), nullptr) << c.name;
        c.act(*this);
        ASSERT_TRUE(asked.wait()) << c.name;
        EXPECT_EQ(asked.value(), c.answer) << c.name;
    }
}

TEST_F(DialogsTest, ConfirmationLabelsDefaultToYesAndNoInTheLanguageAndStandInOrder)
{
    Pending<bool> plain(widgets::ask(&screen, "", "Body"));
    KitDialog *open = dialog();
    EXPECT_EQ(titleOf(open), "<no title area>") << "an empty title shows no title area";
    auto *no = open->findChild<SoftButton *>("dlg.no");
    auto *yes = open->findChild<SoftButton *>("dlg.yes");
    ASSERT_TRUE(no && yes);
    EXPECT_EQ(no->text(), "No");
    EXPECT_EQ(yes->text(), "Yes");
    // Both positions are mapped into the dialog's coordinates, so they compare correctly even if
    // the buttons sit in different parent widgets.
    EXPECT_LT(no->mapTo(open, QPoint()).x(), yes->mapTo(open, QPoint()).x()) << "no, then yes, left to right in English";
    // The first question is finished before the second opens, so dialog() and click() cannot pick
    // up the old window.
    escape();
    ASSERT_TRUE(plain.wait());

    // The language changes between the two questions; direction and button order are then read
    // from a dialog built after the switch.
    test_support::runTask(L::setLang("ar"));
    Pending<bool> named(widgets::ask(&screen, "Fresh", "Body", "Download again", L::t("cancel")));
    open = dialog();
    EXPECT_EQ(open->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(open->findChild<SoftButton *>("dlg.yes")->text(), "Download again");
    EXPECT_EQ(open->findChild<SoftButton *>("dlg.no")->text(), L::t("cancel"));
    EXPECT_GT(open->findChild<SoftButton *>("dlg.no")->mapTo(open, QPoint()).x(),
              open->findChild<SoftButton *>("dlg.yes")->mapTo(open, QPoint()).x())
        << "no stands first in the reading order, at the right in Arabic";
    ASSERT_TRUE(click("dlg.yes"));
    ASSERT_TRUE(named.wait());
    EXPECT_TRUE(named.value());
}

TEST_F(DialogsTest, EnterAndSpaceTakeTheDefaultButtonWhichIsTheSafeAnswerOfAQuestion)
{
    // Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter, so both are
    // tried along with Space.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        const std::string name = QKeySequence(key).toString().toStdString();
        Pending<void> message(widgets::showMessage(&screen, "", "Saved"));
        test_support::press(dialog(), key);
        ASSERT_TRUE(message.wait()) << name;

        Pending<bool> asked(widgets::ask(&screen, "", "Delete it?"));
        // The key acts on the focused button, so the focus on "no" is what makes an accidental key
        // press answer false.
        EXPECT_EQ(dialog()->focusWidget(), dialog()->findChild<SoftButton *>("dlg.no")) << name;
        test_support::press(dialog(), key);
        ASSERT_TRUE(asked.wait()) << name;
        EXPECT_FALSE(asked.value()) << name << ": a key pressed by mistake deletes nothing";

        // Without any move of the focus, the key takes the first option, here English.
        Pending<Answer> chosen(widgets::chooseOne(&screen, "Language", {"English", "Français"}));
        test_support::press(dialog(), key);
        ASSERT_TRUE(chosen.wait()) << name;
        EXPECT_EQ(chosen.value(), Answer("English")) << name;
    }

    Pending<bool> confirmed(widgets::ask(&screen, "", "Delete it?"));
    dialog()->findChild<SoftButton *>("dlg.yes")->setFocus();
    test_support::press(dialog(), Qt::Key_Return);
    ASSERT_TRUE(confirmed.wait());
    EXPECT_TRUE(confirmed.value()) << "Enter takes the button the user moved the focus to";
}

TEST_F(DialogsTest, ChoiceGivesTheOptionPressedOrNothing)
{
    // English is listed twice on purpose: the answer is the option's text and not its position, so
    // either row gives the same result.
    const QStringList options{"العربية", "English", QString::fromUtf8("🖨 Print"), "English"};
    struct Case {
        const char *name;
        std::function<void(DialogsTest &)> act;
        // nullopt means dismissed. It is kept apart from an empty string, which is a real answer
        // in the prompt tests.
        Answer answer;
    } cases[] = {
        {"an option", [](DialogsTest &) { ASSERT_TRUE(click("opt.العربية")); }, "العربية"},
        {"an option with a symbol", [](DialogsTest &) { ASSERT_TRUE(click(QString::fromUtf8("opt.🖨 Print"))); },
         QString::fromUtf8("🖨 Print")},
        {"a repeated option", [](DialogsTest &) { ASSERT_TRUE(click("opt.English")); }, "English"},
        {"Escape", [](DialogsTest &t) { t.escape(); }, std::nullopt},
        {"window closed", [](DialogsTest &t) { t.closeWindow(); }, std::nullopt},
    };
    for (const Case &c : cases) {
        Pending<Answer> chosen(widgets::chooseOne(&screen, "", options));
        KitDialog *open = dialog();
        ASSERT_NE(open, nullptr) << c.name;
        EXPECT_EQ(titleOf(open), "") << "the title line is always there";
        EXPECT_EQ(open->findChildren<QWidget *>("opt.English").size(), 2) << "same text, same identifier";
        c.act(*this);
        ASSERT_TRUE(chosen.wait()) << c.name;
        EXPECT_EQ(chosen.value(), c.answer) << c.name;
    }
}

TEST_F(DialogsTest, ChoiceEndsWithAMutedCancelWithoutIdentifierAndDrawsLeadingSymbolsAsIcons)
{
    // The option's leading symbol is split off for display: the label has the printer icon and the
    // text "Print", while the object name still carries the whole option, symbol included.
    Pending<Answer> chosen(widgets::chooseOne(&screen, "Report", {QString::fromUtf8("🖨 Print")}));
    KitDialog *open = dialog();
    QWidget *print = open->findChild<QWidget *>(QString::fromUtf8("opt.🖨 Print"));
    ASSERT_NE(print, nullptr);
    auto *label = print->findChild<TextBlock *>();
    EXPECT_EQ(label->icon(), Sym::printer);
    EXPECT_EQ(label->text(), "Print");
    // One option plus the cancel row makes two buttons, with cancel last. It has to be found by
    // position because it has no object name, and it is clicked directly for the same reason.
    const QList<QAbstractButton *> rows = open->findChildren<QAbstractButton *>();
    ASSERT_EQ(rows.size(), 2);
    QAbstractButton *cancel = rows.last();
    EXPECT_TRUE(cancel->objectName().isEmpty());
    EXPECT_EQ(cancel->text(), "Cancel");
    EXPECT_EQ(cancel->findChild<TextBlock *>()->painter().style.color, C::muted());
    cancel->click();
    ASSERT_TRUE(chosen.wait());
    EXPECT_EQ(chosen.value(), std::nullopt);
}

TEST_F(DialogsTest, PromptGivesTheTextAsTypedEvenEmptyOrNothingWhenDismissed)
{
    // The typed text must come back untouched: "  Ali  " keeps its outer spaces, and accepting an
    // empty field gives "" and not nullopt. The dismissing cases type "Omar" first, to show that
    // text already entered is dropped.
    struct Case {
        const char *name;
        QString typed;
        std::function<void(DialogsTest &)> act;
        Answer answer;
    } cases[] = {
        {"accept", "  Ali  ", [](DialogsTest &) { ASSERT_TRUE(click("prompt.ok")); }, "  Ali  "},
        {"accept empty", "", [](DialogsTest &) { ASSERT_TRUE(click("prompt.ok")); }, ""},
        {"Enter", "Sara", [](DialogsTest &t) { test_support::press(t.dialog(), Qt::Key_Return); }, "Sara"},
        {"cancel", "Omar", [](DialogsTest &) { ASSERT_TRUE(click("prompt.cancel")); }, std::nullopt},
        {"Escape", "Omar", [](DialogsTest &t) { t.escape(); }, std::nullopt},
        {"window closed", "Omar", [](DialogsTest &t) { t.closeWindow(); }, std::nullopt},
    };
    for (const Case &c : cases) {
        Pending<Answer> typed(widgets::promptText(&screen, "New customer", "Name", "cust.newName"));
        KitDialog *open = dialog();
        ASSERT_NE(open, nullptr) << c.name;
        // The focus can arrive later than the window, so it is awaited before any typing.
        ASSERT_TRUE(test_support::waitUntil([&] { return QApplication::focusWidget() == shown("cust.newName"); }))
            << "the field takes the focus";
        QTest::keyClicks(shown("cust.newName"), c.typed);
        c.act(*this);
        ASSERT_TRUE(typed.wait()) << c.name;
        EXPECT_EQ(typed.value(), c.answer) << c.name;
    }
}

TEST_F(DialogsTest, PromptStartsWithTheInitialTextAndCountsAgainstItsMaximum)
{
    // The counter includes the initial text: "05" against a maximum of 4 reads 2/4 before anything
    // is typed.
    widgets::PromptArgs args{.accept = "Save", .initial = "05", .keyboard = Keyboard::phone, .maxLength = 4};
    Pending<Answer> typed(widgets::promptText(&screen, "Mobile", "Mobile", "cust.newMobile", args));
    KitDialog *open = dialog();
    auto *field = qobject_cast<QLineEdit *>(shown("cust.newMobile"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "05");
    EXPECT_EQ(open->findChild<SoftButton *>("prompt.ok")->text(), "Save");
    EXPECT_EQ(open->findChild<SoftButton *>("prompt.cancel")->text(), "Cancel");
    EXPECT_EQ(open->findChild<TextBlock *>("prompt.count")->text(), "2/4");
    // Moves the caret to the end without selecting, so the typed digits are added after "05" and
    // do not replace it. Of "5512" only the first two still fit: 05 + 55 gives 0555, and the
    // counter reads 4/4.
    field->end(false);
    QTest::keyClicks(field, "5512");
    EXPECT_EQ(field->text(), "0555") << "cut at the maximum";
    EXPECT_EQ(open->findChild<TextBlock *>("prompt.count")->text(), "4/4");
    ASSERT_TRUE(click("prompt.ok"));
    ASSERT_TRUE(typed.wait());
    EXPECT_EQ(typed.value(), "0555");
}

TEST_F(DialogsTest, ADialogOverAScreenThatGoesAnswersNothing)
{
    auto *page = new QWidget(&screen);
    page->show();
    Pending<Answer> typed(widgets::promptText(page, "T", "L", "f"));
    Pending<bool> asked(widgets::ask(page, "T", "B"));
    ASSERT_NE(dialog(), nullptr);
    // Both dialogs were opened over page and are still unanswered. Deleting it must still finish
    // both tasks, or a caller waiting for an answer would hang; each then gives its dismissed
    // value, nullopt for the prompt and false for the question.
    delete page;
    ASSERT_TRUE(typed.wait());
    ASSERT_TRUE(asked.wait());
    EXPECT_EQ(typed.value(), std::nullopt);
    EXPECT_FALSE(asked.value());
}

TEST_F(DialogsTest, AShortOrvaneTextOffersItsFullWordingBehindDetails)
{
    // The ordinary wording is taken before the mode is switched on, because the same key gives a
    // different text afterwards. It serves twice: as a message that needs no toggle, and as the
    // full text expected behind the details.
    const QString shortText = L::t("err.net");
    Pending<void> plain(widgets::showMessage(&screen, "", shortText));
    EXPECT_EQ(dialog()->findChild<MoreText *>(), nullptr) << "outside the mode there is no toggle";
    ASSERT_TRUE(click("dlg.ok"));
    ASSERT_TRUE(plain.wait());

    L::setOrvaneMode(true);
    const QString overlay = L::t("err.net");
    // If both wordings were equal, the checks below would prove nothing, so the test stops here.
    ASSERT_NE(overlay, shortText);
    Pending<void> shortened(widgets::showMessage(&screen, "", overlay));
    auto *more = dialog()->findChild<MoreText *>();
    ASSERT_NE(more, nullptr);
    EXPECT_TRUE(more->hasToggle());
    EXPECT_TRUE(shown("moreTextToggle"));
    ASSERT_TRUE(click("moreTextToggle"));
    const auto *full = dialog()->findChild<QWidget *>("moreTextLong");
    ASSERT_TRUE(full && full->isVisible());
    EXPECT_EQ(full->findChild<TextBlock *>()->text(), shortText);
    ASSERT_TRUE(click("dlg.ok"));
    ASSERT_TRUE(shortened.wait());

    // The mode is still on here, so it is the text itself, and not the mode alone, that decides
    // whether a toggle appears.
    Pending<void> other(widgets::showMessage(&screen, "", "Saved."));
    EXPECT_EQ(dialog()->findChild<MoreText *>(), nullptr) << "a text that is no short overlay text";
    ASSERT_TRUE(click("dlg.ok"));
    ASSERT_TRUE(other.wait());
}

TEST(SetText, LeavesAFieldThatHoldsTheTextAloneAndPutsTheCaretAfterANewOne)
{
    QLineEdit field("Rice 5kg");
    field.setCursorPosition(2);
    QSignalSpy changed(&field, &QLineEdit::textChanged);
    QSignalSpy edited(&field, &QLineEdit::textEdited);
    // The caret at 2 is the witness: QLineEdit::setText would move it to the end, position 8, even
    // for an equal text.
    widgets::setText(&field, "Rice 5kg");
    EXPECT_EQ(field.cursorPosition(), 2);
    EXPECT_EQ(changed.size(), 0);
    widgets::setText(&field, "Sugar");
    EXPECT_EQ(field.text(), "Sugar");
    // Five is the length of "Sugar", so the caret stands right after the new text.
    EXPECT_EQ(field.cursorPosition(), 5);
    EXPECT_FALSE(field.hasSelectedText());
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(edited.size(), 0) << "set by code, not by the user";
}
