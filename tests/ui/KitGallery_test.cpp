/*
 * Puts together one tall page from the kit's buttons, fields, bands, tiles, tables and bars, and
 * draws it under different looks. gallery() calls small builders that return loose widgets or
 * layouts, and the page takes them in as header, body and foot. A parameterised test draws and
 * saves a fresh page for each palette and language; another keeps one page alive while the palette
 * changes and compares pixels. The look has to be chosen before gallery() runs, because the
 * builders hand the controls their texts as they make them.
 */
#include "core/L.h"
#include "net/NetState.h"
#include "support/RunTask.h"
#include "support/ScreenLook.h"
#include "support/TempDataDir.h"
#include "sync/SyncService.h"
#include "ui/AlertBox.h"
#include "ui/BlueButton.h"
#include "ui/BoxRorod.h"
#include "ui/Busy.h"
#include "ui/Caption.h"
#include "ui/CountChip.h"
#include "ui/DateBox.h"
#include "ui_kit/DatePicker.h"
#include "ui/FilterCard.h"
#include "ui/FootBar.h"
#include "ui/FrameBox.h"
#include "ui/GridFrame.h"
#include "ui/PickBox.h"
#include "ui/StarRow.h"
#include "ui/grid_ui.h"
#include "ui/GhostButton.h"
#include "ui/GlassButton.h"
#include "ui/GlassIcon.h"
#include "ui/GlassRetry.h"
#include "ui/GreenButton.h"
#include "ui/IcText.h"
#include "ui/LineButton.h"
#include "ui/NumBox.h"
#include "ui/PageHeader.h"
#include "ui/PrimaryButton.h"
#include "ui/RorodCard.h"
#include "ui/RorodPage.h"
#include "ui/SoftButton.h"
#include "ui_kit/C.h"
#include "ui_kit/CatIcon.h"
#include "ui_kit/CoatCard.h"
#include "ui_kit/HeadInk.h"
#include "ui_kit/MoreText.h"
#include "ui_kit/QelPalette.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/DeepBand.h"
#include "ui_kit/F.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"
#include "ui_kit/TextBlock.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The layout has no parent yet, so the items get theirs once it is added to a layout that belongs
// to a widget. The stretch at the end takes the spare width, so the items stay together at the
// start of the row.
QHBoxLayout *rowOf(const QList<QWidget *> &items)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    for (QWidget *item : items)
        row->addWidget(item);
    row->addStretch();
    return row;
}

// A titled card holding the given rows.
RorodCard *section(const QString &title, const QList<QLayout *> &rows)
{
    auto *card = new RorodCard;
    card->content()->setSpacing(10);
    // The style goes in as a function, not as a finished value, so the block can ask for it again
    // after a palette change.
    card->content()->addWidget(new TextBlock(title, [] { return T::bold(14); }));
    for (QLayout *row : rows)
        card->content()->addLayout(row);
    return card;
}

// Shows the enabled kinds first and then three of them disabled, so both states can be compared in
// one picture.
QLayout *buttons()
{
    auto *column = new QVBoxLayout;
    column->setSpacing(10);
    column->addWidget(new PrimaryButton(L::t("login.btn"), "g.primary"));
    // The green button gets its tick as a leading character in its text, whereas the last soft
    // button has no words and gets its plus through the look.
    column->addLayout(rowOf({new BlueButton(L::t("pos.save"), "g.blue"), new GreenButton(QString::fromUtf8("✓ ") + L::t("ok"), "g.green"),
                             new GhostButton(L::t("prn.print"), "g.ghost"), new SoftButton(L::t("cancel"), "g.soft"),
                             new SoftButton(L::t("no"), "g.danger", SoftButton::Look{.danger = true}),
                             new SoftButton({}, "g.icon", SoftButton::Look{.icon = Sym::plus})}));
    column->addWidget(new LineButton(L::t("more.details"), "g.line"));
    auto *offPrimary = new BlueButton(L::t("pos.save"), "g.blue.off");
    auto *offGhost = new GhostButton(L::t("prn.print"), "g.ghost.off");
    auto *offLine = new LineButton(L::t("more.details"), "g.line.off");
    // The three buttons have different classes, and a braced list in a range loop needs one common
    // type, hence the casts to QWidget.
    for (QWidget *off : {static_cast<QWidget *>(offPrimary), static_cast<QWidget *>(offGhost), static_cast<QWidget *>(offLine)})
        off->setEnabled(false);
    column->addLayout(rowOf({offPrimary, offGhost, offLine}));
    return column;
}

QLayout *fields()
{
    auto *column = new QVBoxLayout;
    column->setSpacing(10);
    column->addWidget(new BoxRorod("g.search", {.hint = L::t("cust.search")}));
    auto *pass = new BoxRorod("g.pass", {.hint = L::t("login.pass"), .obscure = true});
    // A filled box shows its masked characters; left empty, it would show only the hint.
    pass->setText("secret");
    auto *amount = new NumBox("g.amount", {.width = 120, .centred = true, .hint = "0.00"});
    amount->setText("1250.75");
    auto *note = new BoxRorod("g.note", {.hint = L::t("tp.notePh"), .height = 70, .maxLines = 3});
    column->addLayout(rowOf({pass, amount}));
    column->addWidget(note);
    column->addWidget(new AlertBox(L::t("err.net")));
    column->addLayout(rowOf({new Caption(QString::fromUtf8("⚠ ") + L::t("err.net")), new Busy(28)}));
    return column;
}

// The login page's large band.
class Hero : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The fill is asked for on every paint with the current rectangle, so no brush is kept
        // that could go stale after a resize or a palette change.
        p.fillRect(rect(), F::hero(rect()));
    }
};

// Sets the glass controls and a field with the onDark look on a deep ground, where their colours
// have to stand out.
QWidget *glassBand()
{
    auto *band = new DeepBand(QMargins(14, 12, 14, 12), {90, 20, -10});
    auto *dark = new BoxRorod("g.dark", {.hint = L::t("pos.search"), .onDark = true});
    band->content()->addLayout(rowOf({new GlassButton(L::t("led.show"), "g.glass"), new GlassButton(L::t("back"), "g.flat", {.flat = true}),
                                      new GlassIcon(QString::fromUtf8("⚙"), "g.gear"), new GlassRetry}));
    band->content()->addSpacing(8);
    band->content()->addWidget(dark);
    auto *hero = new Hero;
    hero->setFixedHeight(40);
    band->content()->addSpacing(8);
    band->content()->addWidget(hero);
    return band;
}

// Every tile made here carries the same identifier, so a search for g.tile gives just one of them.
// The live palette test uses that name to find its card, so renaming it means changing that test
// too.
CoatCard *tile(const QString &title, const QString &sub, char32_t icon, int category)
{
    auto *card = new CoatCard({.id = "g.tile", .padding = QMargins(10, 9, 10, 9), .tappable = true, .shadow = true, .label = title});
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new CatIcon(icon, category, {.size = 42, .radius = 13, .iconSize = 22}));
    auto *texts = new QVBoxLayout;
    texts->addWidget(new TextBlock(title, [] { return T::bold(14); }));
    texts->addWidget(new TextBlock(sub, [] { return T::reg(12, C::sub()); }));
    // The stretch of 1 gives the texts the width left over by the icon.
    row->addLayout(texts, 1);
    card->content()->addLayout(row);
    return card;
}

QLayout *dashboard()
{
    auto *column = new QVBoxLayout;
    column->setSpacing(10);
    column->addLayout(rowOf({tile(L::t("tile.sale"), L::part("POS 1"), Sym::pointOfSale, 8), tile(L::t("tile.ledger"), L::t("tile.customers"), Sym::receipt, 2),
                             tile(L::t("tile.customers"), L::t("cust.title"), Sym::group, 1)}));
    auto *icons = new QHBoxLayout;
    // One symbol for each category from 0 to 9. The loop below indexes this array by category, so
    // both must keep the same length of ten.
    const char32_t symbols[] = {Sym::storefront, Sym::group, Sym::receipt, Sym::factCheck, Sym::basket,
                                Sym::saleReturn, Sym::handyman, Sym::payments, Sym::pointOfSale, Sym::warehouse};
    // Odd categories are drawn as circles and even ones with the radius of 11, so each shape
    // appears five times.
    for (int category = 0; category < 10; ++category)
        icons->addWidget(new CatIcon(symbols[category], category, {.size = 36, .radius = 11, .circle = category % 2 == 1}));
    icons->addStretch();
    column->addLayout(icons);
    auto *more = new MoreText(QString::fromUtf8("Can't reach the server"), L::t("err.net"), L::t("more.details"));
    column->addWidget(more);
    auto *open = new MoreText(L::t("tp.note"), L::t("err.net"), L::t("more.details"));
    // Opened by a click on its toggle, so the page shows this text unfolded next to the folded one
    // above. The toggle is looked up by its object name and has to exist as soon as the MoreText
    // is built.
    open->findChild<QAbstractButton *>("moreTextToggle")->click();
    column->addWidget(open);
    return column;
}

QWidget *grid()
{
    // The same widths go to the head and to each row, which is what lines up the columns. The
    // first three share the free width by weight, and the last one, for the row number, is fixed
    // at 30 pixels.
    const QList<double> widths{2.2, 0.9, 1.05, -30};
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto *filters = new FilterCard;
    auto *pickers = new QHBoxLayout;
    pickers->addWidget(new DateBox(QDate(2024, 3, 5), "g.from"), 1);
    // With index -1 this box shows its hint; the next one has its second option chosen.
    pickers->addWidget(new PickBox({L::t("tile.sale"), L::t("tile.ledger")}, -1, "g.pick", L::t("tp.note")), 1);
    pickers->addWidget(new PickBox({L::t("tile.sale"), L::t("tile.ledger")}, 1, "g.picked"), 1);
    auto *frame = new FrameBox(44, false);
    frame->content()->addWidget(new TextBlock(L::t("tile.customers"), [] { return T::reg(14, C::muted()); }));
    pickers->addWidget(frame, 1);
    filters->content()->addLayout(pickers);
    column->addWidget(filters);

    auto *head = new StarRow(widths, {grid_ui::headCell(L::t("tp.note"), false), grid_ui::headCell(L::t("tp.amount"), true, &HeadInk::green),
                                      grid_ui::headCell(L::t("led.credit"), true, &HeadInk::credit), grid_ui::headCell("#")});
    auto *rows = new QWidget;
    auto *list = new QVBoxLayout(rows);
    // Pairs of debit and credit chosen to show both forms: 0, 0.00 and the empty text turn into
    // dashes, so each row has one amount and one dash.
    const char *amounts[][2] = {{"1,250.00", "0"}, {"0.00", "75.50"}, {"12.50", ""}};
    for (int i = 0; i < 3; ++i) {
        const grid_ui::Shown debit = grid_ui::dashIfZero(QString::fromLatin1(amounts[i][0]));
        const grid_ui::Shown credit = grid_ui::dashIfZero(QString::fromLatin1(amounts[i][1]));
        // The inner lambda copies the dash flag because the style may be asked for long after the
        // Shown it came from is gone. The colour is looked up on each call, so it can follow the
        // palette. Figures run left to right in every language.
        const auto cell = [](const grid_ui::Shown &shown) {
            return new IcText(shown.text, IcText::Look{.style = [dash = shown.dash] { return T::reg(12.5, dash ? C::muted() : C::ink()); },
                                                       .direction = Qt::LeftToRight, .alignment = Qt::AlignCenter, .maxLines = 1});
        };
        list->addWidget(new StarRow(widths, {new IcText(L::t("tile.sale"), IcText::Look{.maxLines = 1, .ellipsis = true}), cell(debit), cell(credit),
                                             new IcText(QString::number(i + 1), IcText::Look{.centred = true})}));
    }
    auto *table = new GridFrame(head, rows);
    table->setMinimumHeight(220);
    column->addWidget(table);
    // A frame without a head that is busy from the start, so the spinner is drawn over the note
    // about missing rows.
    auto *empty = new GridFrame(nullptr, grid_ui::emptyNote(L::t("dm.none"), "dm.none"));
    empty->setBusy(true);
    empty->setMinimumHeight(110);
    column->addWidget(empty);
    return box;
}

FootBar *foot()
{
    auto *bar = new FootBar;
    // The stretch lets the count take the free width, which pushes the total to the far end of the
    // bar.
    bar->content()->addWidget(grid_ui::footCount(L::f("dm.count", {3}), "g.count"), 1);
    bar->content()->addWidget(grid_ui::footTotal(L::t("tp.total") + " " + L::part("1,337.50"), "g.total"));
    return bar;
}

// Every control of the kit on one page, in the current language and palette.
std::unique_ptr<RorodPage> gallery()
{
    // The caller owns the page, and the controls in the body go with it as its children.
    auto page = std::make_unique<RorodPage>();
    page->setHeader(new PageHeader({.title = L::t("dm.title"),
                                    .subtitle = L::t("tile.ledger"),
                                    .back = true,
                                    .actions = {new CountChip(L::part("128"), "g.chip"), new GlassButton(L::t("led.show"), "g.show"),
                                                new GlassIcon(QString::fromUtf8("⟳"), "g.refresh")},
                                    .badge = true}));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(14);
    column->addWidget(section(L::t("main.ops"), {buttons()}));
    column->addWidget(section(L::t("tp.note"), {fields()}));
    column->addWidget(glassBand());
    column->addWidget(section(L::t("dash.title"), {dashboard()}));
    column->addWidget(grid());
    column->addStretch();
    page->setBody(body);
    page->setFoot(foot());
    return page;
}

// The first parameter is the palette and the second the language. The test applies them itself
// instead of in a SetUp, so a change of order here must be matched where they are unpacked and
// where the run is named.
class KitGallery : public ::testing::TestWithParam<std::tuple<const char *, const char *>> {
protected:
    test_support::TempDataDir dir;
};

}

TEST_P(KitGallery, EveryControlDrawsInEachPaletteAndLanguage)
{
    const auto [palette, lang] = GetParam();
    test_support::useLook(QString::fromLatin1(lang), QString::fromLatin1(palette));
    // The network state is set before the page is built, so the picture does not depend on what an
    // earlier test left behind.
    NetState::set(true);
    SyncService::changed().ping();
    const auto page = gallery();
    page->resize(1000, 2000);
    page->show();
    const QImage shot = test_support::grabShot(page.get());
    // This only demands that an image came out; the look itself is not compared. The saved
    // picture, such as kit-teal-ar, is there for a person to judge.
    EXPECT_FALSE(shot.isNull());
    test_support::saveShot(page.get(), QStringLiteral("kit-%1-%2").arg(palette, lang));
}

// Three palettes and two languages give six runs. GoogleTest allows only letters, digits and
// underscores in these names, so the parts are joined as in teal_ar.
INSTANTIATE_TEST_SUITE_P(Looks, KitGallery,
                         ::testing::Combine(::testing::Values("teal", "white", "night"), ::testing::Values("ar", "en")),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param);
                         });

// Changes the palette under a page that is already shown. Two fixed points are sampled before and
// after, and the widget count and two pointers show that the same objects were recoloured.
TEST(KitGalleryLive, APaletteChangeRecoloursTheLivePageWithoutRebuildingIt)
{
    test_support::TempDataDir dir;
    test_support::useLook("en", "teal");
    const auto page = gallery();
    page->resize(1000, 2000);
    page->show();
    auto *card = page->findChild<CoatCard *>("g.tile");
    PageHeader *header = page->header();
    ASSERT_NE(card, nullptr);
    // Both points are given in the widget's own coordinates and mapped to the page, because the
    // pixels are read from a picture of the whole page. The first lies six pixels in from the
    // card's right edge, away from its icon and text, and the second near the lower edge of the
    // header.
    const QPoint inCard = card->mapTo(page.get(), QPoint(card->width() - 6, card->height() / 2));
    const QPoint inBand = header->mapTo(page.get(), QPoint(header->width() / 2, header->height() - 3));
    const QImage before = test_support::grabShot(page.get());
    // Makes sure the point really hits the card's surface; otherwise the wait for the night colour
    // below would be about some other pixel.
    EXPECT_EQ(before.pixelColor(inCard), QColor::fromRgba(QelPalette::teal.coat));
    const int widgets = int(page->findChildren<QWidget *>().size());

    QelTheme::use(QelPalette::night);
    const QColor nightCoat = QColor::fromRgba(QelPalette::night.coat);
    // A new picture is taken on each try, since the colour passes through mixed shades during the
    // fade and only the final one counts.
    ASSERT_TRUE(test_support::waitUntil([&] { return test_support::grabShot(page.get()).pixelColor(inCard) == nightCoat; },
                                        std::chrono::seconds(5)))
        << "the card takes the new surface colour once its 200 ms fade has run";
    const QImage after = test_support::grabShot(page.get());
    // The band is only required to change and get darker, not to reach an exact colour.
    EXPECT_NE(after.pixelColor(inBand), before.pixelColor(inBand));
    EXPECT_LT(after.pixelColor(inBand).lightness(), before.pixelColor(inBand).lightness());
    EXPECT_EQ(page->findChild<CoatCard *>("g.tile"), card);
    EXPECT_EQ(page->header(), header);
    EXPECT_EQ(int(page->findChildren<QWidget *>().size()), widgets) << "nothing was rebuilt";
}
