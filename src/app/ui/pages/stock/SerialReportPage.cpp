/*
 * Lists serial movements under a set of filters, with a count and the in and out totals. The date
 * boxes and the type picker write into the shared SerialReportState as they are picked, while the
 * serial text stays in its box until _load() reads it. Picking a filter does not query by itself;
 * the first entry, the show button and a submitted serial do. Each run marks the state busy, lets
 * the state fetch the rows, then reloads the list and calls refresh(), which sets the chip, button
 * and footer from the state.
 */
#include "ui/pages/stock/SerialReportPage.h"

#include "core/Crash.h"
#include "core/Fmt.h"
#include "core/L.h"
#include "ui/Attempt.h"
#include "ui/BlueButton.h"
#include "ui/BoxRorod.h"
#include "ui/CountChip.h"
#include "ui/DateBox.h"
#include "ui/FilterCard.h"
#include "ui/GridFrame.h"
#include "ui/IcText.h"
#include "ui/NotedRows.h"
#include "ui/PickBox.h"
#include "ui/StarRow.h"
#include "ui/TextOf.h"
#include "ui/grid_ui.h"
#include "ui_kit/C.h"
#include "ui_kit/HeadInk.h"
#include "ui_kit/T.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>

namespace {

// Head and rows share these widths so that their columns line up. The four entries match the four
// head cells and the four cells from _cells(), so a new column means changing all three.
const QList<double> serialReportPageWidths{1.4, 1.9, 0.75, 0.75};
const QString serialReportTask = QStringLiteral("serial report");

// A zero gives an empty text, so a movement that only comes in leaves its out column blank. The
// text is set left to right in either interface direction.
GridText quantity(double value, const QColor &colour)
{
    return {value == 0 ? QString() : Fmt::n(value, 0), T::reg(12.5, colour), 1, true, Qt::LeftToRight};
}

}

SerialReportPage::SerialReportPage(QWidget *parent)
    : ListPage(parent), state_(std::make_shared<SerialReportState>())
{
    setObjectName(QStringLiteral("sr.page"));
    // The first load reads search_ and refreshes the button, grid and footer, so it is not queued
    // when the build reports false.
    if (!buildPage({.title = QStringLiteral("sr.title"),
                    .chip = QStringLiteral("sr.count"),
                    .footCount = QStringLiteral("sr.footcount"),
                    .footTotal = QStringLiteral("sr.foottotals")}))
        return;
    QTimer::singleShot(0, this, [this] { Crash::act(_load(), serialReportTask); });
}

FilterCard *SerialReportPage::buildFilters()
{
    auto *card = new FilterCard;
    from_ = new DateBox(state_->from, QStringLiteral("sr.from"));
    to_ = new DateBox(state_->to, QStringLiteral("sr.to"));
    connect(from_, &DateBox::picked, this, [this](const QDate &day) { state_->from = day; });
    connect(to_, &DateBox::picked, this, [this](const QDate &day) { state_->to = day; });
    auto *dates = new QHBoxLayout;
    dates->setSpacing(8);
    dates->addWidget(from_, 1);
    dates->addWidget(to_, 1);
    search_ = new BoxRorod(QStringLiteral("sr.serial"), BoxRorod::Look{.hint = L::t("sr.search"), .height = 40});
    connect(search_, &BoxRorod::submitted, this, [this] { Crash::act(_load(), serialReportTask); });
    type_ = new PickBox(SerialReportState::typeOptions(), state_->typeIndex, QStringLiteral("sr.type"));
    type_->setFixedSize(130, 40);
    connect(type_, &PickBox::picked, this, [this](int index) { state_->typeIndex = index; });
    run_ = new BlueButton(L::t("show"), QStringLiteral("sr.run"), BlueButton::Look{.height = 40});
    connect(run_, &QAbstractButton::clicked, this, [this] { Crash::act(_load(), serialReportTask); });
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(search_, 1);
    line->addWidget(type_);
    line->addWidget(run_);
    card->content()->addLayout(dates);
    card->content()->addLayout(line);
    return card;
}

QWidget *SerialReportPage::buildGrid()
{
    auto *head = new StarRow(serialReportPageWidths, {grid_ui::headCell(L::t("sr.colDoc"), false),
                                      grid_ui::headCell(L::t("sn.colItem"), false),
                                      grid_ui::headCell(L::t("sr.colIn"), true, &HeadInk::green),
                                      grid_ui::headCell(L::t("sr.colOut"), true, &HeadInk::out)});
    // The list is given callbacks instead of rows, and they read the state at the moment they are
    // called. After the rows are replaced, _load() must therefore call reload(). The keys are
    // positions: sr.row.0 is whichever movement comes first in the current result.
    list_ = new GridList(QStringLiteral("sr.list"), serialReportPageWidths, 62,
                         {.count = [this] { return int(state_->rows.size()); },
                          .cells = [this](int row) { return _cells(row); },
                          .key = [](int row) { return QStringLiteral("sr.row.%1").arg(row); }});
    views_ = new NotedRows(list_, QStringLiteral("sr.none"));
    grid_ = new GridFrame(head, views_);
    return grid_;
}


void SerialReportPage::refresh()
{
    const SerialReportState &s = *state_;
    const int count = int(s.rows.size());
    chip_->setText(QString::number(count));
    run_->setEnabled(!s.busy);
    // The second argument is true only when a load has succeeded and none is running, so an empty
    // list before the first answer is not presented as a finished search without results.
    views_->present(!s.rows.isEmpty(), s.loaded && !s.busy);
    grid_->setBusy(s.busy);
    footCount_->setSource(L::f("sr.count", {count}));
    footTotal_->setSource(L::f("sr.totals", {Fmt::n(s.totalIn(), 0), Fmt::n(s.totalOut(), 0)}));
}

QList<GridCell> SerialReportPage::_cells(int row) const
{
    const SerialReportRow &r = state_->rows[row];
    QString document = textOf(r.typeTxt());
    // The number follows the type after a space, as in "Sale 15"; with a blank number the type
    // stands alone, without a trailing space.
    if (!textOf(r.iNum()).trimmed().isEmpty())
        document += u' ' + *r.iNum();
    // The cells must keep the order of the head built in buildGrid(): document, item, in, out.
    return {
        GridCell{.texts = {{document, T::reg(12.5, C::ink()), 2},
                           {textOf(r.date()), T::reg(10.5, C::muted()), 1, false, Qt::LeftToRight}}},
        GridCell{.texts = {{textOf(r.itemName()), T::reg(12.5, C::ink()), 2},
                           {SerialReportState::detailOf(r), T::reg(10.5, C::muted()), 1}}},
        GridCell{.texts = {quantity(r.qtyIn(), C::success())}},
        GridCell{.texts = {quantity(r.qtyOut(), C::danger())}},
    };
}

QCoro::Task<> SerialReportPage::_load()
{
    // The settle step captures this copy and not the page, so clearing busy needs no living page.
    // The redraw step does use the page's widgets.
    const std::shared_ptr<SerialReportState> s = state_;
    s->busy = true;
    // With busy already set, this call disables the show button and puts the grid into its busy
    // look before the wait begins.
    refresh();
    // The text is taken before the wait, so typing during the query affects only the next one.
    const QString serial = search_->text();
    Attempt::Steps steps;
    steps.settle = [s](const Attempt &) { s->busy = false; };
    // refresh() reads the busy mark again here, which is how the show button becomes usable once
    // settle has cleared it.
    steps.redraw = [this](const Attempt &) {
        list_->reload();
        refresh();
    };
    co_await Attempt::on(this, s->_load(serial), steps);
}
