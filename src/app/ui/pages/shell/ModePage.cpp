/*
 * Builds a scrolling page with two selectable cards, one per working mode, and stores the choice
 * when a card is tapped. The constructor sets the header, then buildBody lays out the column and
 * fills it through refresh, which reads OrvaneMode::on and makes both cards again. A tap runs
 * wear, which stores the mode if it differs and refreshes when that is done. A change of language
 * remakes the header and the cards.
 */
#include "ui/pages/shell/ModePage.h"

#include "core/Crash.h"
#include "core/L.h"
#include "ui/EmptyLayout.h"
#include "ui/OrvaneMode.h"
#include "ui/PageHeader.h"
#include "ui/pages/shell/LookBack.h"
#include "ui/safety_net.h"
#include "ui_kit/C.h"
#include "ui_kit/QelModeCard.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"
#include "ui_kit/TextBlock.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString label = QStringLiteral("ModePage");
constexpr int maxWidth = 560;
constexpr int margin = 16;

// The Orvane home's squares of a sale, a receipt, a visit and a sales return.
const QList<ModePicture::Square> orvaneSquares{
    {Sym::pointOfSale, 8}, {Sym::payments, 7}, {Sym::storefront, 6}, {Sym::saleReturn, 5}};

QWidget *forYouLine()
{
    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(6);
    row->addStretch(1);
    const char32_t symbol = Sym::mobile;
    row->addWidget(new TextBlock(QString::fromUcs4(&symbol, 1), [] { return T::symbol(14, C::muted()); }));
    row->addWidget(new TextBlock(L::t("mode.wayFor"), [] { return T::reg(12.5, C::muted()); }));
    row->addStretch(1);
    return line;
}

}

ModePage::ModePage(QWidget *parent) : RorodPage(parent)
{
    setObjectName(QStringLiteral("mode.page"));
    makeHeader();
    // A false result leaves before the language connection is made, because its handler calls
    // refresh, which needs the cards_ that buildBody sets.
    if (!safety_net::buildBody(this, [this] { return buildBody(); }))
        return;
    connect(L::changed(), &LangNotifier::changed, this, [this] {
        makeHeader();
        refresh();
    });
}

QWidget *ModePage::buildBody()
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto *room = new QWidget;
    room->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(room);
    column->setContentsMargins(margin, margin, margin, margin);
    auto *middle = new QWidget;
    middle->setMaximumWidth(maxWidth);
    cards_ = new QVBoxLayout(middle);
    cards_->setContentsMargins(0, 0, 0, 0);
    cards_->setSpacing(12);
    // Stretches on both sides centre the cards and let them take the width up to the maximum.
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // With factors 1, 100 and 1 the middle takes nearly all the width until it reaches its
    // maximum. A room 1000 wide leaves 968 inside the margins, so the cards stop at 560 and about
    // 204 stays free on each side.
    row->addWidget(middle, 100);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    scroll->setWidget(room);
    // The first filling of the cards; it must come after cards_ is set above.
    refresh();
    return scroll;
}

void ModePage::makeHeader()
{
    auto *header = new PageHeader({.title = L::t("mode.way"), .back = true});
    connect(header, &PageHeader::backClicked, this, [this] { look_back::leave(this); });
    setHeader(header);
}

// The two cards and the line under them, made again so the selection follows OrvaneMode::on.
void ModePage::refresh()
{
    // When the tapped mode is already on, wear runs through without suspending, so this can be
    // reached while the old card's onTap is still on the stack. Destroying the cards at once would
    // pull the running handler away.
    emptyLayoutLater(cards_);
    const bool orvane = OrvaneMode::on();
    cards_->addWidget(new QelModeCard({.orvane = true,
                                       .selected = orvane,
                                       .onTap = [this] { Crash::act(wear(true), label); },
                                       .title = L::t("mode.orvane"),
                                       .hint = L::t("mode.orvaneHint"),
                                       .previews = orvaneSquares,
                                       .id = QStringLiteral("modeOrvane")}));
    cards_->addWidget(new QelModeCard({.orvane = false,
                                       .selected = !orvane,
                                       .onTap = [this] { Crash::act(wear(false), label); },
                                       .title = L::t("mode.full"),
                                       .hint = L::t("mode.fullHint"),
                                       .id = QStringLiteral("modeFull")}));
    cards_->addWidget(forYouLine());
}

QCoro::Task<> ModePage::wear(bool orvane)
{
    // The user may leave while the choice is stored.
    QPointer<ModePage> self(this);
    // Tapping the card that is already selected stores nothing and only redraws.
    if (orvane != OrvaneMode::on())
        co_await OrvaneMode::set(orvane);
    if (self)
        refresh();
}
