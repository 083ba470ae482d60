/*
 * Builds the Orvane layout of the home: a band on top, then a scroll with the job squares, today's
 * card and the recent customers. refresh() takes its figures from SyncService and MainState, and
 * rebuilds the squares only when their list has changed; MainPage calls it after a change. A
 * tapped square runs a function made by actionOf(), which starts one of the static coroutines.
 * These hold the home through a QPointer and test it before using it again after a wait, since it
 * can be deleted meanwhile. Sync requests and the tiles of the "More" sheet leave as signals.
 */
#include "ui/pages/shell/MainOrvaneHome.h"

#include "core/Crash.h"
#include "core/L.h"
#include "net/BookItem.h"
#include "sync/SyncService.h"
#include "ui/BottomSheet.h"
#include "ui/ListLayout.h"
#include "ui/NoticeBar.h"
#include "ui/pages/orvane/OrvaneLaunch.h"
#include "ui/pages/shell/MainOrvaneBand.h"
#include "ui/widgets.h"
#include "ui_kit/C.h"
#include "ui_kit/CatIcon.h"
#include "ui_kit/CoatCard.h"
#include "ui_kit/T.h"
#include "ui_kit/TextBlock.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int returnTp = 23;
// Both numbers equal the tp that MainState::tiles() gives the return and order tiles, so a square
// and its tile open the same point of sale; change them together.
constexpr int orderTp = 37;

// One row of the "More" sheet: the tile's icon, title and subtitle.
CoatCard *moreRow(const HomeTile &tile)
{
    // A tile with the key tile.sale.4 becomes the row more.tile.sale.4, so the rows are as
    // distinct as the tile keys.
    auto *row = new CoatCard({.id = QStringLiteral("more.") + tile.key,
                              .padding = QMargins(6, 8, 6, 8),
                              .tappable = true,
                              .border = &C::bg,
                              .fill = &C::bg,
                              .borderWidth = 0,
                              .radius = 12,
                              .label = tile.title});
    auto *box = new QHBoxLayout;
    box->setSpacing(12);
    box->addWidget(new CatIcon(tile.icon, tile.category, {.size = 40, .radius = 13, .iconSize = 22}), 0,
                   Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(TextBlock::oneLine(tile.title, [] { return T::bold(14.5); }));
    texts->addWidget(TextBlock::oneLine(tile.subtitle, [] { return T::reg(12, C::muted()); }));
    box->addLayout(texts, 1);
    row->content()->addLayout(box);
    // A tile without a maker stays listed but cannot be tapped.
    row->setEnabled(bool(tile.open));
    return row;
}

}

// The squares, the pending count and the status are not set here; the first refresh() brings them.
MainOrvaneHome::MainOrvaneHome(HomeMenu *menu, std::function<QList<HomeTile>()> tiles, QWidget *parent)
    : QWidget(parent), tiles_(std::move(tiles)), band_(new MainOrvaneBand(menu))
{
    setObjectName(QStringLiteral("oh.home"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    connect(band_, &MainOrvaneBand::syncNow, this, &MainOrvaneHome::syncNow);
    column->addWidget(band_);
    column->addWidget(buildScroll(), 1);
    connect(L::changed(), &LangNotifier::changed, this, &MainOrvaneHome::relabel);
}

QWidget *MainOrvaneHome::buildScroll()
{
    auto *content = new QWidget;
    QWidget *scroll = list_layout::scrollColumn(QStringLiteral("oh.scroll"), content);
    // makeCards() finds the parent of its cards through column_, so the layout must already sit on
    // content.
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(12, 14, 12, 20);
    column_->setSpacing(0);
    squares_ = new SquareGrid(cellAspect, this);
    column_->addWidget(squares_);
    column_->addSpacing(12);
    // The first call appends to the column, so it has to come before the stretch. Later calls swap
    // the cards in place and the stretch stays last.
    makeCards();
    column_->addStretch(1);
    return scroll;
}

// The cards write their texts when made: a new language makes them again in place.
void MainOrvaneHome::makeCards()
{
    // Made inside the column: a card that shows itself before it is placed would be a window.
    QWidget *inside = column_->parentWidget();
    auto *today = new TodayCard(inside);
    connect(today, &TodayCard::syncNow, this, &MainOrvaneHome::syncNow);
    auto *recent = new RecentCard([this](QString text) { toast(this, text); }, inside);
    // today_ and recent_ are set together, so testing one is enough.
    if (today_) {
        // replaceWidget() hands the old layout item to the caller and leaves the old widget alive,
        // hence one delete for the item and another for the card.
        delete column_->replaceWidget(today_, today);
        delete column_->replaceWidget(recent_, recent);
        delete today_;
        delete recent_;
    } else {
        column_->addWidget(today);
        column_->addSpacing(12);
        column_->addWidget(recent);
    }
    today_ = today;
    recent_ = recent;
}

void MainOrvaneHome::relabel()
{
    // Squares are compared by key, which is the same in every language. Without this clear,
    // refreshSquares() would find nothing new and keep the old titles.
    shownSquares_.clear();
    makeCards();
    refresh();
}

void MainOrvaneHome::refresh()
{
    band_->refresh();
    today_->setPending(SyncService::pendingCount());
    today_->setStatus(MainState::refreshStatus());
    refreshSquares();
}

void MainOrvaneHome::refreshSquares()
{
    const QList<HomeSquare> squares = MainState::orvaneSquares();
    QStringList shown;
    QList<std::function<void()>> actions;
    for (const HomeSquare &square : squares) {
        actions << actionOf(square.action);
        // The sign tells whether a tap leads anywhere: oh.ret+ becomes oh.ret- when the point of
        // sale has no maker, and that alone rebuilds the grid.
        shown << square.key + (actions.last() ? u'+' : u'-');
    }
    if (shown == shownSquares_)
        return;
    shownSquares_ = shown;
    QList<QWidget *> widgets;
    for (qsizetype i = 0; i < squares.size(); ++i)
        widgets << new OSquare({.icon = squares[i].icon,
                                .cat = squares[i].category,
                                .title = squares[i].title,
                                .onTap = actions[i],
                                .id = squares[i].key});
    squares_->setSquares(widgets);
}

// A return or an order opens the full point of sale, inert while it is not built.
std::function<void()> MainOrvaneHome::actionOf(HomeSquare::Action action)
{
    using Action = HomeSquare::Action;
    const auto job = [this](OJob kind) -> std::function<void()> {
        return [this, kind] { Crash::act(_job(this, int(kind)), QStringLiteral("MainOrvaneHome.job")); };
    };
    const auto full = [this](int tp) -> std::function<void()> {
        // The empty function is what refreshSquares() marks with a minus.
        if (!HomeScreens::current().pos)
            return {};
        return [this, tp] { Crash::act(_openFull(this, tp), QStringLiteral("MainOrvaneHome.openFull")); };
    };
    switch (action) {
    case Action::sale:
        return job(OJob::sale);
    case Action::take:
        return job(OJob::take);
    case Action::visit:
        return job(OJob::visit);
    case Action::saleReturn:
        return full(returnTp);
    case Action::order:
        return full(orderTp);
    case Action::more:
        break;
    }
    return [this] { Crash::act(_more(this), QStringLiteral("MainOrvaneHome.more")); };
}

void MainOrvaneHome::toast(QPointer<QWidget> context, const std::optional<QString> &text)
{
    // Only a missing text is dropped; one that is present but empty still makes a notice.
    if (!text || !context || !context->window())
        return;
    auto *notice = new NoticeBar(QStringLiteral("oh.toast"), *text, QString(), context->window());
    notice->closeAfter(toastMs);
}

QCoro::Task<> MainOrvaneHome::_job(QPointer<MainOrvaneHome> self, int job)
{
    const std::optional<QString> done = co_await orvane_launch::job(self.data(), OJob(job));
    if (self)
        toast(self.data(), done);
}

QCoro::Task<> MainOrvaneHome::_openFull(QPointer<MainOrvaneHome> self, int tp)
{
    const std::optional<BookItem> book = co_await OrvaneJobs::saleBook(self.data(), tp);
    // Read after the wait, so the page is made by the maker in force at that moment, if there
    // still is one.
    const auto pos = HomeScreens::current().pos;
    if (!book || !self || !pos)
        co_return;
    QWidget *page = pos(tp, int(book->prop()), OrvaneJobs::saleTitle(tp, *book));
    co_await widgets::push(self.data(), page);
}

// The rows are the full layout's tiles as they stand now; a row closes the
// sheet before its screen opens over the home.
QCoro::Task<> MainOrvaneHome::_more(QPointer<MainOrvaneHome> self)
{
    if (!self)
        co_return;
    auto *sheet = new BottomSheet(QStringLiteral("oh.moreSheet"), self.data());
    // The rows and the answer use this one copy, so index 2 still means the third row even if the
    // user's tiles change while the sheet is open.
    const QList<HomeTile> tiles = self->tiles_();
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        CoatCard *row = moreRow(tiles[i]);
        connect(row, &CoatCard::tapped, sheet, [sheet, i] { sheet->answer(int(i)); });
        sheet->content()->addWidget(row);
    }
    const QVariant chosen = co_await BottomSheet::show(sheet);
    // Only a row answers with an int; any other result ends here and opens nothing.
    if (!self || chosen.typeId() != QMetaType::Int)
        co_return;
    const HomeTile &tile = tiles.at(chosen.toInt());
    if (tile.open)
        emit self->openTile(tile.open);
}
