/*
 * Shows documents in a two-column list where title lines and document lines share one flat
 * sequence. A load fills the shared state, the state is flattened into lines_, and the list's
 * callbacks then read lines_ by index and follow each line's position back into the state's moves.
 * That makes lines_ valid only for the moves it was built from, so both change together on redraw.
 * Picking a date only stores it; the button or the opening timer starts a load.
 */
#include "ui/pages/sales/DailyMovesPage.h"

#include "core/Crash.h"
#include "core/Fmt.h"
#include "core/L.h"
#include "ui/Attempt.h"
#include "ui/BlueButton.h"
#include "ui/CountChip.h"
#include "ui/DateBox.h"
#include "ui/FilterCard.h"
#include "ui/GridFrame.h"
#include "ui/IcText.h"
#include "ui/ListLayout.h"
#include "ui/NotedRows.h"
#include "ui/PageHeader.h"
#include "ui/StarRow.h"
#include "ui/grid_ui.h"
#include "ui/safety_net.h"
#include "ui/widgets.h"
#include "ui_kit/C.h"
#include "ui_kit/HeadInk.h"
#include "ui_kit/T.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>

namespace {

const QList<double> dailyMovesPageWidths{2.6, 1.1};
const QString dailyMovesTask = QStringLiteral("daily moves");

GridText net(double value, const QColor &colour) { return {Fmt::n(value), T::bold(12.5, colour), 1, true, Qt::LeftToRight}; }

}

DailyMovesPage::DailyMovesPage(QWidget *parent) : RorodPage(parent), state_(std::make_shared<DailyMovesState>())
{
    setObjectName(QStringLiteral("dm.page"));
    count_ = new CountChip(QStringLiteral("0"), QStringLiteral("dm.count"));
    auto *header = new PageHeader({.title = L::t("dm.title"), .back = true, .actions = {count_}, .badge = true});
    connect(header, &PageHeader::backClicked, this, [this] { widgets::pop(this); });
    setHeader(header);
    // On false the constructor ends here, before refresh uses the foot texts, and no load is
    // scheduled.
    if (!safety_net::buildBody(this, [this] { return list_layout::body(buildFilters(), buildGrid()); }))
        return;
    footCount_ = grid_ui::footCount(QString(), QStringLiteral("dm.footcount"));
    footTotal_ = grid_ui::footTotal(QString(), QStringLiteral("dm.foottotal"));
    setFoot(list_layout::foot(footCount_, footTotal_));
    refresh();
    // The zero timer lets the constructor return before loading starts, and having the page as its
    // context drops the call if the page is destroyed first.
    QTimer::singleShot(0, this, [this] { Crash::act(_load(), dailyMovesTask); });
}

FilterCard *DailyMovesPage::buildFilters()
{
    auto *card = new FilterCard;
    from_ = new DateBox(state_->from, QStringLiteral("dm.from"));
    to_ = new DateBox(state_->to, QStringLiteral("dm.to"));
    connect(from_, &DateBox::picked, this, [this](const QDate &day) { state_->from = day; });
    connect(to_, &DateBox::picked, this, [this](const QDate &day) { state_->to = day; });
    run_ = new BlueButton(L::t("show"), QStringLiteral("dm.run"), BlueButton::Look{.height = 44});
    connect(run_, &QAbstractButton::clicked, this, [this] { Crash::act(_load(), dailyMovesTask); });
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(from_, 1);
    line->addWidget(to_, 1);
    line->addWidget(run_);
    card->content()->addLayout(line);
    return card;
}

QWidget *DailyMovesPage::buildGrid()
{
    auto *head = new StarRow(dailyMovesPageWidths, {grid_ui::headCell(L::t("dm.colDoc"), false),
                                      grid_ui::headCell(L::t("dm.colNet"), true, &HeadInk::green)});
    list_ = new GridList(QStringLiteral("dm.list"), dailyMovesPageWidths, 56,
                         {.count = [this] { return int(lines_.size()); },
                          .cells = [this](int index) { return _cells(index); },
                          .key = [this](int index) {
                              // A title carries the same move as its first document, so the
                              // prefixes keep their keys apart: type 7 with moves 0 and 3 gives
                              // dm.group.7, dm.row.0 and dm.row.3.
                              const DailyMovesState::Line &line = lines_[index];
                              return line.title ? QStringLiteral("dm.group.%1").arg(line.tp)
                                                : QStringLiteral("dm.row.%1").arg(line.move);
                          },
                          .ground = [this](int index) { return groundOf(index); }});
    views_ = new NotedRows(list_, QStringLiteral("dm.none"));
    grid_ = new GridFrame(head, views_);
    return grid_;
}

void DailyMovesPage::refresh()
{
    const DailyMovesState &s = *state_;
    const int count = int(s.moves.size());
    count_->setText(QString::number(count));
    run_->setEnabled(!s.busy);
    grid_->setBusy(s.busy);
    // Both flags are false during a load. With no rows, the second turns true only after a read
    // has succeeded, so an unread list is not presented as an empty one.
    views_->present(!s.moves.isEmpty() && !s.busy, s.loaded && !s.busy);
    footCount_->setSource(L::f("dm.count", {count}));
    footTotal_->setSource(L::f("dm.total", {Fmt::n(s.total())}));
}

QColor DailyMovesPage::groundOf(int index) const
{
    const DailyMovesState::Line &line = lines_[index];
    return line.title || line.alternate ? C::bg() : C::coat();
}

QList<GridCell> DailyMovesPage::_cells(int index) const
{
    const DailyMovesState::Line &line = lines_[index];
    // For a title this is the first document of its type, which supplies the type name.
    const DailyMoveRow &move = state_->moves[line.move];
    if (line.title) {
        const QColor tone = DailyMovesState::_tpColor(line.tp);
        return {GridCell{.texts = {{DailyMovesState::titleOf(move, line.count), T::bold(13, tone), 1}}},
                GridCell{.texts = {net(line.total, tone)}}};
    }
    return {GridCell{.texts = {{DailyMovesState::documentOf(move), T::reg(12.5, C::ink()), 1},
                               {DailyMovesState::detailOf(move), T::reg(10.5, C::muted()), 1}}},
            GridCell{.texts = {net(move.net(), C::ink())}}};
}

QCoro::Task<> DailyMovesPage::_load()
{
    // The coroutine holds its own share of the state, and settle captures only that share, so
    // clearing the busy mark does not need the page.
    const std::shared_ptr<DailyMovesState> s = state_;
    // A second request during a load is dropped, not queued; dates picked meanwhile wait for the
    // next press.
    if (s->busy)
        co_return;
    s->busy = true;
    refresh();
    Attempt::Steps steps;
    steps.settle = [s](const Attempt &) { s->busy = false; };
    steps.redraw = [this, s](const Attempt &) {
        // Lines hold positions in moves, so they are rebuilt before the list asks for its cells
        // again.
        lines_ = s->_items();
        list_->reload();
        refresh();
    };
    co_await Attempt::on(this, s->_load(), steps);
}
