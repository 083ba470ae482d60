/*
 * Checks the parts that grids are put together from: rows that split their width by weight, boxes
 * that pick an option or a date, the frame with its busy spinner, and the ready-made notes and
 * totals. Sizes are mostly set by hand, and the resulting geometry, text or pixels are read back.
 * Picks are simulated by emitting signals and counted by spies attached beforehand. The fixture
 * chooses the English teal look before each test, so a language switched in one does not carry
 * over into the next.
 */
#include "core/L.h"
#include "support/RunTask.h"
#include "support/ScreenLook.h"
#include "support/TempDataDir.h"
#include "ui/Busy.h"
#include "ui/DateBox.h"
#include "ui/GridFrame.h"
#include "ui/IcText.h"
#include "ui/NumBox.h"
#include "ui/PickBox.h"
#include "ui/StarRow.h"
#include "ui/grid_ui.h"
#include "ui_kit/C.h"
#include "ui_kit/DatePicker.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class Grid : public ::testing::Test {
protected:
    void SetUp() override { test_support::useLook("en", "teal"); }
    test_support::TempDataDir dir;
};

// The labels are made without a parent; the row that receives them later finds them among its
// children in this same order.
QList<QWidget *> labels(int count)
{
    QList<QWidget *> cells;
    for (int i = 0; i < count; ++i)
        cells << new QLabel(QString::number(i));
    return cells;
}

}

TEST_F(Grid, StarRowSharesTheFreeWidthByWeightAfterFixedCellsAndGaps)
{
    // A positive width is a weight, a negative one is a fixed number of pixels and zero gives no
    // width. With 300 free, weights 2 and 1 are worth 100 pixels a unit, so the cells get 200 and
    // 100 beside the fixed 30. Three equal weights over 100 give 33, 34, 33, as rounding the edges
    // 33.3, 66.7 and 100 would, and no pixel is lost.
    struct Case {
        QList<double> widths;
        int free;
        QList<int> cells;
    } cases[] = {
        {{2.6, 1.1}, 370, {260, 110}},
        {{2.0, 1.0, -30.0}, 300, {200, 100, 30}},
        {{1.05, 0.95}, 200, {105, 95}},
        {{2.0, 0.0, 1.0}, 300, {200, 0, 100}},
        {{2.2, 0.9, 1.05, 1.05}, 520, {220, 90, 105, 105}},
        {{1.0, 1.0, 1.0}, 100, {33, 34, 33}},
        {{-40.0, -60.0}, 10, {40, 60}},
    };
    for (const Case &c : cases) {
        int fixed = 0;
        for (const double w : c.widths)
            fixed += w <= 0 ? int(-w) : 0;
        // The total is built up from the free width so that the split has to take it apart again.
        // A gap is counted between every two neighbours, even next to a cell of zero width.
        const int total = c.free + fixed + StarRow::gap * int(c.widths.size() - 1);
        EXPECT_EQ(StarRow::split(c.widths, total), c.cells) << "free " << c.free;
    }
}

TEST_F(Grid, HeadAndRowsWithTheSameWidthsLineUpAndAZeroWidthHidesItsCell)
{
    const QList<double> widths{2.0, 0.0, 1.0, -30.0};
    QWidget host;
    auto *head = new StarRow(widths, labels(4), &host);
    auto *row = new StarRow(widths, labels(4), &host);
    head->setGeometry(0, 0, 400, 30);
    row->setGeometry(0, 40, 400, 30);
    host.show();
    for (int i = 0; i < 4; ++i) {
        const QWidget *a = head->findChildren<QLabel *>()[i];
        const QWidget *b = row->findChildren<QLabel *>()[i];
        EXPECT_EQ(a->geometry().x(), b->geometry().x()) << i;
        EXPECT_EQ(a->width(), b->width()) << i;
    }
    EXPECT_FALSE(row->findChildren<QLabel *>()[1]->isVisible());
    EXPECT_EQ(row->findChildren<QLabel *>()[3]->width(), 30);
    row->setLayoutDirection(Qt::RightToLeft);
    // A row 400 wide ends at 399, because the right edge of a QRect is its last pixel. Reading
    // from right to left, the first cell must touch that edge.
    EXPECT_EQ(row->findChildren<QLabel *>()[0]->geometry().right(), 399) << "the first cell stands at the start";
}

TEST_F(Grid, AFieldOfAFixedHeightKeepsItInARowWhoseOtherCellsAreLower)
{
    auto *field = new NumBox("qty", NumBox::Look{.height = 36});
    StarRow row({1, 1}, {new QLabel("x"), field});
    // The row gets exactly the height it asks for at this width, so the test covers both the
    // request and what the field receives of it.
    row.resize(300, row.heightForWidth(300));
    row.show();
    test_support::grabShot(&row);
    EXPECT_GE(row.height(), 36);
    EXPECT_EQ(field->height(), 36) << "a field cut to its hint loses its bottom edge";
}

TEST_F(Grid, DashIfZeroReadsZeroAmountsAsADash)
{
    // The rule works on the trimmed text, not on its numeric value: nothing, blanks, 0 and 0.00
    // become a dash, while 0.0, 00 and -0 stay as written. Other amounts lose only their outer
    // spaces.
    struct Case {
        std::optional<QString> text;
        QString shown;
        bool dash;
    } cases[] = {
        {std::nullopt, QString::fromUtf8("—"), true}, {"", QString::fromUtf8("—"), true}, {"   ", QString::fromUtf8("—"), true},
        {"0", QString::fromUtf8("—"), true},           {"0.00", QString::fromUtf8("—"), true}, {" 0.00 ", QString::fromUtf8("—"), true},
        {"0.0", "0.0", false},                         {"0.000", "0.000", false},           {"-0", "-0", false},
        {"00", "00", false},                           {" 12.50 ", "12.50", false},        {"1,250.00", "1,250.00", false},
    };
    for (const Case &c : cases) {
        const grid_ui::Shown shown = grid_ui::dashIfZero(c.text);
        EXPECT_EQ(shown.text, c.shown) << c.text.value_or("(none)").toStdString();
        EXPECT_EQ(shown.dash, c.dash) << c.text.value_or("(none)").toStdString();
    }
}

TEST_F(Grid, PickBoxShowsTheHintWithoutASelectionAndReportsOnlyANewPick)
{
    const QStringList options{"Cash", "Bank"};
    // Besides -1, indexes past the two options must also fall back to the hint.
    for (const int index : {-1, 2, 5})
        EXPECT_EQ(PickBox(options, index, "p", "Choose").shownText(), "Choose") << index;
    PickBox box(options, 0, "dm.book", "Choose");
    EXPECT_EQ(box.shownText(), "Cash");
    QSignalSpy picks(&box, &PickBox::picked);
    // Emitting the signal stands in for the user's choice. Index 0 is already shown, so it must
    // not be reported; index 1 must be reported and must also change the shown text.
    emit box.activated(0);
    EXPECT_EQ(picks.size(), 0) << "the shown option again";
    emit box.activated(1);
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(picks[0][0].toInt(), 1);
    EXPECT_EQ(box.shownText(), "Bank");
}

TEST_F(Grid, ADisabledPickBoxCannotBeOpened)
{
    PickBox box({"Cash", "Bank"}, -1, "p", "Choose");
    box.setEnabled(false);
    box.show();
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_FALSE(box.view()->isVisible());
}

TEST_F(Grid, DateBoxShowsTheSameDayFormInEveryLanguageAndReportsAPick)
{
    const QDate day(2024, 3, 5);
    // The loop ends on Arabic, so the box and the calendar below run in that language, while the
    // day keeps its Latin digits.
    for (const char *lang : {"en", "ar"}) {
        test_support::runTask(L::setLang(QString::fromLatin1(lang)));
        EXPECT_EQ(DateBox(day, "dm.from").shownText(), "2024-03-05") << lang;
    }
    DateBox box(day, "dm.from");
    box.show();
    QSignalSpy picks(&box, &DateBox::picked);
    QTest::mouseClick(&box, Qt::LeftButton);
    ASSERT_NE(box.picker(), nullptr);
    QCalendarWidget *calendar = box.picker()->calendar();
    EXPECT_EQ(calendar->selectedDate(), day);
    EXPECT_EQ(calendar->minimumDate(), QDate(2000, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2100, 1, 1));
    EXPECT_EQ(calendar->locale().language(), QLocale::Arabic);
    test_support::saveShot(box.picker(), "kit-datepicker-ar");
    box.picker()->close();
    EXPECT_EQ(picks.size(), 0) << "a closed picker picks nothing";

    // The first picker was closed without a choice, so this second opening must work and give the
    // first and only pick.
    QTest::mouseClick(&box, Qt::LeftButton);
    ASSERT_TRUE(test_support::waitUntil([&] { return box.picker() != nullptr; }));
    emit box.picker()->calendar()->clicked(QDate(2024, 4, 1));
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(picks[0][0].toDate(), QDate(2024, 4, 1));
    EXPECT_EQ(box.shownText(), "2024-04-01");
}

TEST_F(Grid, TheBusyGridKeepsItsRowsVisibleUnderTheSpinner)
{
    auto *rows = new QLabel("rows");
    GridFrame frame(nullptr, rows);
    frame.resize(400, 300);
    frame.show();
    frame.setBusy(true);
    test_support::grabShot(&frame);
    auto *spinner = frame.findChild<Busy *>();
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_TRUE(rows->isVisible());
    // The overlap shows that the spinner lies over the rows instead of pushing them aside.
    EXPECT_TRUE(spinner->geometry().intersects(rows->geometry()));
    frame.setBusy(false);
    EXPECT_FALSE(spinner->isVisible());
}

TEST_F(Grid, WithoutAHeadAllFourCornersAreRounded)
{
    struct Case {
        bool head;
        bool roundTop;
    } cases[] = {{false, true}, {true, true}};
    for (const Case &c : cases) {
        auto *body = new QWidget;
        GridFrame frame(c.head ? new StarRow({1.0}, labels(1)) : nullptr, body);
        frame.resize(300, 200);
        frame.show();
        const QImage shot = test_support::grabShot(&frame);
        const int m = GridFrame::margin;
        // One pixel inside the margin lies outside a rounded corner, so it must differ from the
        // fill a square corner would show there: the head's colour with a head, the body's
        // without. The bottom check uses the mirrored pixel, and the one after it makes sure the
        // body is filled at all.
        EXPECT_NE(shot.pixelColor(m + 1, m + 1), c.head ? C::deep() : C::coat()) << "top corner, head " << c.head;
        EXPECT_NE(shot.pixelColor(m + 1, 200 - m - 2), C::coat()) << "bottom corner, head " << c.head;
        EXPECT_EQ(shot.pixelColor(150, 200 - m - 10), C::coat()) << "body, head " << c.head;
    }
}

TEST_F(Grid, NotesAndFootTextsCarryTheirIdentifiersAndStyles)
{
    // These helpers return widgets without a parent, so the test owns and frees them itself.
    const std::unique_ptr<IcText> note(grid_ui::emptyNote("No movements in the period", "dm.none"));
    EXPECT_EQ(note->objectName(), "dm.none");
    EXPECT_EQ(note->painter().style.color, C::muted());
    EXPECT_EQ(note->painter().style.size, 12.5);
    const std::unique_ptr<IcText> total(grid_ui::footTotal("Total: 10", "dm.total"));
    EXPECT_EQ(total->painter().maxLines, 1);
    EXPECT_EQ(total->painter().style.font.weight(), QFont::Bold);
    const std::unique_ptr<IcText> head(grid_ui::headCell("Debit", true, &C::okText));
    EXPECT_EQ(head->painter().style.color, C::okText());
    EXPECT_EQ(head->painter().style.height, 1.15);
    EXPECT_EQ(head->painter().maxLines, 2);
}
