#include "core/L.h"
#include "net/NetState.h"
#include "support/ScreenLook.h"
#include "support/TempDataDir.h"
#include "sync/SyncService.h"
#include "ui/AlertBox.h"
#include "ui/BlueButton.h"
#include "ui/BoxRorod.h"
#include "ui/Busy.h"
#include "ui/Caption.h"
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
#include "ui_kit/DeepBand.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"
#include "ui_kit/TextBlock.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

QString t(const char *key) { return L::t(QString::fromLatin1(key)); }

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
    card->content()->addWidget(new TextBlock(title, [] { return T::bold(14); }));
    for (QLayout *row : rows)
        card->content()->addLayout(row);
    return card;
}

QLayout *buttons()
{
    auto *column = new QVBoxLayout;
    column->setSpacing(10);
    column->addWidget(new PrimaryButton(t("login.btn"), "g.primary"));
    column->addLayout(rowOf({new BlueButton(t("pos.save"), "g.blue"), new GreenButton(QString::fromUtf8("✓ ") + t("ok"), "g.green"),
                             new GhostButton(t("prn.print"), "g.ghost"), new SoftButton(t("cancel"), "g.soft"),
                             new SoftButton(t("no"), "g.danger", SoftButton::Look{.danger = true}),
                             new SoftButton({}, "g.icon", SoftButton::Look{.icon = Sym::plus})}));
    column->addWidget(new LineButton(t("more.details"), "g.line"));
    auto *offPrimary = new BlueButton(t("pos.save"), "g.blue.off");
    auto *offGhost = new GhostButton(t("prn.print"), "g.ghost.off");
    auto *offLine = new LineButton(t("more.details"), "g.line.off");
    for (QWidget *off : {static_cast<QWidget *>(offPrimary), static_cast<QWidget *>(offGhost), static_cast<QWidget *>(offLine)})
        off->setEnabled(false);
    column->addLayout(rowOf({offPrimary, offGhost, offLine}));
    return column;
}

QLayout *fields()
{
    auto *column = new QVBoxLayout;
    column->setSpacing(10);
    column->addWidget(new BoxRorod("g.search", {.hint = t("cust.search")}));
    auto *pass = new BoxRorod("g.pass", {.hint = t("login.pass"), .obscure = true});
    pass->setText("secret");
    auto *amount = new NumBox("g.amount", {.width = 120, .centred = true, .hint = "0.00"});
    amount->setText("1250.75");
    auto *note = new BoxRorod("g.note", {.hint = t("tp.notePh"), .height = 70, .maxLines = 3});
    column->addLayout(rowOf({pass, amount}));
    column->addWidget(note);
    column->addWidget(new AlertBox(t("err.net")));
    column->addLayout(rowOf({new Caption(QString::fromUtf8("⚠ ") + t("err.net")), new Busy(28)}));
    return column;
}

QWidget *glassBand()
{
    auto *band = new DeepBand(QMargins(14, 12, 14, 12), {90, 20, -10});
    auto *dark = new BoxRorod("g.dark", {.hint = t("pos.search"), .onDark = true});
    band->content()->addLayout(rowOf({new GlassButton(t("led.show"), "g.glass"), new GlassButton(t("back"), "g.flat", {.flat = true}),
                                      new GlassIcon(QString::fromUtf8("⚙"), "g.gear"), new GlassRetry}));
    band->content()->addSpacing(8);
    band->content()->addWidget(dark);
    return band;
}

// Every control of the kit on one page, in the current language and palette.
std::unique_ptr<RorodPage> gallery()
{
    auto page = std::make_unique<RorodPage>();
    page->setHeader(new PageHeader({.title = t("dm.title"),
                                    .subtitle = t("tile.ledger"),
                                    .back = true,
                                    .actions = {new GlassButton(t("led.show"), "g.show"), new GlassIcon(QString::fromUtf8("⟳"), "g.refresh")},
                                    .badge = true}));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(14);
    column->addWidget(section(t("main.ops"), {buttons()}));
    column->addWidget(section(t("tp.note"), {fields()}));
    column->addWidget(glassBand());
    column->addStretch();
    page->setBody(body);
    return page;
}

class KitGallery : public ::testing::TestWithParam<std::tuple<const char *, const char *>> {
protected:
    test_support::TempDataDir dir;
};

}

TEST_P(KitGallery, EveryControlDrawsInEachPaletteAndLanguage)
{
    const auto [palette, lang] = GetParam();
    test_support::useLook(QString::fromLatin1(lang), QString::fromLatin1(palette));
    NetState::set(true);
    SyncService::changed().ping();
    const auto page = gallery();
    page->resize(900, 1100);
    page->show();
    const QImage shot = test_support::grabShot(page.get());
    EXPECT_FALSE(shot.isNull());
    test_support::saveShot(page.get(), QStringLiteral("kit-%1-%2").arg(palette, lang));
}

INSTANTIATE_TEST_SUITE_P(Looks, KitGallery,
                         ::testing::Combine(::testing::Values("teal", "white", "night"), ::testing::Values("ar", "en")));
