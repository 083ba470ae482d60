/*
 * Connects the filters, the grid and the serial dashboard's state. _start loads the stores, marks
 * the state ready and calls _load; _load fetches rows and passes them to _apply, which filters
 * them, reloads the list and calls refresh. Until ready is set, the filter handlers only record
 * their choice or do nothing, so no request or filtering runs before the stores are known. The
 * coroutines hold the state by shared pointer, as they may outlast the page.
 */
#include "ui/pages/stock/SerialDashboardPage.h"

#include "core/Crash.h"
#include "core/L.h"
#include "ui/Attempt.h"
#include "ui/BoxRorod.h"
#include "ui/CountChip.h"
#include "ui/FilterCard.h"
#include "ui/Glyph.h"
#include "ui/GridFrame.h"
#include "ui/IcText.h"
#include "ui/NotedRows.h"
#include "ui/PickBox.h"
#include "ui/StarRow.h"
#include "ui/TextOf.h"
#include "ui/grid_ui.h"
#include "ui/pages/stock/SerialFormPage.h"
#include "ui/ListLayout.h"
#include "ui/widgets.h"
#include "ui_kit/C.h"
#include "ui_kit/HeadInk.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>

namespace {

// Shared by the head row and the list so that their columns line up; 1.9 of the total 5.0 goes to
// the item column.
const QList<double> widths{1.9, 1.3, 0.9, 0.9};
const QString serialDashboardTask = QStringLiteral("serial dashboard");

QString variantOf(const SerialDashRow &row)
{
    QStringList parts;
    // Blank parts are skipped, so a unit with only a colour shows no stray separator.
    for (const QString &part : {textOf(row.color()), textOf(row.size())})
        if (!part.trimmed().isEmpty())
            parts << part;
    return parts.join(QStringLiteral("  ·  "));
}

GridText stateOf(const SerialDashRow &row)
{
    // Hidden is tested before blocked, the same precedence SerialDashState::passes uses.
    if (row.isHide() == 1)
        return {L::t("sn.hide"), T::bold(12, C::muted()), 2, true};
    if (row.isBlocked() == 1)
        return {L::t("sn.blocked"), T::bold(12, C::amber()), 2, true};
    return {L::t("sn.avail"), T::bold(12, C::success()), 2, true};
}

}

SerialDashboardPage::SerialDashboardPage(QWidget *parent)
    : ListPage(parent), state_(std::make_shared<SerialDashState>()), searchTimer_(new QTimer(this))
{
    setObjectName(QStringLiteral("sn.page"));
    searchTimer_->setSingleShot(true);
    searchTimer_->setInterval(searchPauseMs);
    connect(searchTimer_, &QTimer::timeout, this, &SerialDashboardPage::_apply);
    if (!buildPage({.title = QStringLiteral("sn.title"),
                    .chip = QStringLiteral("sn.count"),
                    .footCount = QStringLiteral("sn.footcount"),
                    .footTotal = QStringLiteral("sn.footblocked")}))
        return;
    // Starts from the event loop, after the constructor has returned; with the page as context
    // object, the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] { Crash::act(_start(), serialDashboardTask); });
}

FilterCard *SerialDashboardPage::buildFilters()
{
    auto *card = new FilterCard;
    search_ = new BoxRorod(QStringLiteral("sn.search"),
                           BoxRorod::Look{.hint = Glyph::plain(L::t("sn.search")), .icon = Sym::search, .height = 42});
    connect(search_, &BoxRorod::edited, this, &SerialDashboardPage::_searchChanged);
    statePick_ = new PickBox(SerialDashState::stateOptions(), state_->stateFilter, QStringLiteral("sn.state"));
    storePick_ = new PickBox(state_->storeNames, state_->storeIndex, QStringLiteral("sn.store"));
    for (PickBox *pick : {statePick_, storePick_})
        pick->setFixedHeight(40);
    // A pick made before the stores are in is only recorded; the first _apply takes it into
    // account.
    connect(statePick_, &PickBox::picked, this, [this](int index) {
        state_->stateFilter = index;
        if (state_->ready)
            _apply();
    });
    // The rows held belong to the previous store, so this filter needs a new request and not just
    // another _apply.
    connect(storePick_, &PickBox::picked, this, [this](int index) {
        state_->storeIndex = index;
        if (state_->ready)
            Crash::act(_load(), serialDashboardTask);
    });
    auto *pickers = new QHBoxLayout;
    pickers->setSpacing(8);
    pickers->addWidget(statePick_, 1);
    pickers->addWidget(storePick_, 1);
    card->content()->addWidget(search_);
    card->content()->addLayout(pickers);
    return card;
}

QWidget *SerialDashboardPage::buildGrid()
{
    auto *head = new StarRow(widths, {grid_ui::headCell(L::t("sn.colItem"), false),
                                      grid_ui::headCell(L::t("sn.colSerial")), grid_ui::headCell(L::t("sn.colPrice")),
                                      grid_ui::headCell(L::t("sn.colState"), true, &HeadInk::green)});
    list_ = new GridList(QStringLiteral("sn.list"), widths, 58,
                         {.count = [this] { return int(state_->shown.size()); },
                          .cells = [this](int row) { return _cells(row); },
                          .key = [this](int row) { return QStringLiteral("sn.row.%1").arg(state_->shown[row].id()); }});
    connect(list_, &GridList::rowTapped, this, [this](int row) {
        // The index is checked against the current rows, because shown is rebuilt by every _apply.
        if (row >= 0 && row < state_->shown.size())
            Crash::act(_open(state_->shown[row]), serialDashboardTask);
    });
    views_ = new NotedRows(list_, QStringLiteral("sn.none"));
    grid_ = new GridFrame(head, views_);
    return grid_;
}


// Copies the state into the widgets and changes none of it, so it can run at any stage. The chip
// and the first foot count both give the rows shown, not all rows fetched; the second counts the
// blocked among them.
void SerialDashboardPage::refresh()
{
    const SerialDashState &s = *state_;
    const int shown = int(s.shown.size());
    chip_->setText(QString::number(shown));
    list_layout::showOptions(storePick_, s.storeNames, s.storeIndex);
    statePick_->setSelected(s.stateFilter);
    // The second argument holds back the empty note until a load has succeeded and none is
    // running; otherwise "none" would appear while the first rows are still on their way.
    views_->present(!s.shown.isEmpty(), s.loaded && !s.busy);
    grid_->setBusy(s.busy);
    footCount_->setSource(L::f("sn.count", {shown}));
    footTotal_->setSource(L::f("sn.countBlocked", {s.shownBlocked()}));
}

QList<GridCell> SerialDashboardPage::_cells(int row) const
{
    const SerialDashRow &r = state_->shown[row];
    // Serial and price are forced left to right so that their digits and signs keep their order in
    // a right-to-left interface.
    return {
        GridCell{.texts = {{textOf(r.name()), T::reg(12.5, C::ink()), 2}, {variantOf(r), T::reg(10.5, C::muted()), 1}}},
        GridCell{.texts = {{textOf(r.serial()), T::reg(12, C::ink()), 1, true, Qt::LeftToRight}}},
        GridCell{.texts = {{textOf(r.price()), T::reg(12, C::ink()), 1, true, Qt::LeftToRight}}},
        GridCell{.texts = {stateOf(r)}},
    };
}

QCoro::Task<> SerialDashboardPage::_start()
{
    const std::shared_ptr<SerialDashState> s = state_;
    const Attempt::Steps steps{.raisesFailure = true};
    const Attempt done = co_await Attempt::on(this, s->_loadStores(), steps);
    if (!done.shown)
        co_return;
    // Fills the store picker while ready is still false, so a pick signalled by this update could
    // not start a load of its own.
    refresh();
    s->ready = true;
    co_await _load();
}

QCoro::Task<> SerialDashboardPage::_load()
{
    const std::shared_ptr<SerialDashState> s = state_;
    s->busy = true;
    refresh();
    Attempt::Steps steps;
    // Captures the state and not the page, so the busy flag can be cleared without touching any
    // widget.
    steps.settle = [s](const Attempt &) { s->busy = false; };
    steps.redraw = [this](const Attempt &done) {
        // A failed load leaves the old rows in place, so only the busy state needs redrawing; new
        // rows have to be filtered first.
        if (done.failure)
            refresh();
        else
            _apply();
    };
    co_await Attempt::on(this, s->_load(), steps);
}

void SerialDashboardPage::_apply()
{
    // A pending search is dropped, since this run already reads the current search text.
    searchTimer_->stop();
    state_->_apply(search_->text());
    // The list asks for its count and cells through callbacks, so it must be reloaded after shown
    // has changed.
    list_->reload();
    refresh();
}

void SerialDashboardPage::_searchChanged()
{
    if (!state_->ready)
        return;
    // Starting a running timer restarts it: keystrokes at 0, 200 and 400 ms lead to one search, at
    // 700 ms.
    searchTimer_->start();
}

// The row is taken by value: a reference into shown could dangle once the coroutine suspends and
// the list is rebuilt.
QCoro::Task<> SerialDashboardPage::_open(SerialDashRow row)
{
    QPointer<SerialDashboardPage> alive(this);
    const QVariant result = co_await widgets::push(this, new SerialFormPage(row));
    // Only a true result from the form triggers a reload, and only if this page still exists.
    if (alive && result.toBool())
        co_await _load();
}
