/*
 * Lists the customers with a search box, opens a tapped one's statement or dials the phone, and
 * adds new ones through a chain of questions. The rows and flags live in a shared CustomersState;
 * loading and adding change it through Attempt, whose settle and redraw steps lower the flags and
 * update the widgets. showRows() reloads the grid and then calls refresh() for the count, offline
 * note and busy mark, so it is the call to make after the rows change.
 */
#include "ui/pages/sales/CustomersPage.h"

#include "core/Crash.h"
#include "core/L.h"
#include "session/AppSession.h"
#include "ui/Attempt.h"
#include "ui/BoxRorod.h"
#include "ui/CountChip.h"
#include "ui/Desk.h"
#include "ui/GlassIcon.h"
#include "ui/GridFrame.h"
#include "ui/IcText.h"
#include "ui/ListLayout.h"
#include "ui/NotedRows.h"
#include "ui/PageHeader.h"
#include "ui/StarRow.h"
#include "ui/TextOf.h"
#include "ui/grid_ui.h"
#include "ui/safety_net.h"
#include "ui/widgets.h"
#include "ui/pages/sales/LedgerPage.h"
#include "ui_kit/C.h"
#include "ui_kit/HeadInk.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The order is shared by widths, the header cells and the cells _row() returns. tapped() compares
// the tapped cell with it, so a moved column must be moved in all of them.
enum Column { NameColumn, PhoneColumn, TaxColumn, BalanceColumn };

const QList<double> widths{200, 115, 130, 105};
const QString customersTask = QStringLiteral("customers");

GridText dash() { return {QStringLiteral("—"), T::reg(12.5, C::muted()), 1, true}; }

struct Prompt {
    const char *key;
    int maxLength;
    std::optional<Keyboard> keyboard{};
};

// In the order they are asked; the name comes first and is the only one required.
const QList<Prompt> prompts{{"cust.newName", 150},
                            {"cust.newMobile", 40, Keyboard::phone},
                            {"cust.newTax", 40},
                            {"cust.newCity", 60},
                            {"cust.newAddress", 200}};

// Built outside the coroutine, whose braced initialisers this compiler mishandles.
widgets::PromptArgs promptArgs(const Prompt &prompt)
{
    return {.accept = L::t("pos.save"), .keyboard = prompt.keyboard, .maxLength = prompt.maxLength};
}

// What the user is told of an addition the server or the queue answered.
QString addedText(const AddCustomerResponse &answer, const QString &name)
{
    // Checked before queued(): a refusal shows the answer's own message, or a general text when it
    // has none.
    if (!answer.ok())
        return answer.message().value_or(L::t("pos.unexpected"));
    if (answer.queued())
        return L::f("cust.newQueuedOk", {name});
    return L::f("cust.newOk", {answer.no().value_or(QString()), name});
}

}

CustomersPage::CustomersPage(QWidget *parent) : RorodPage(parent), state_(std::make_shared<CustomersState>())
{
    setObjectName(QStringLiteral("cust.page"));
    QList<QWidget *> actions;
    if (AppSession::canAddCustomer()) {
        auto *add = new GlassIcon(L::t("cust.newTitle"), QStringLiteral("cust.new"), GlassIcon::Look{.icon = Sym::plus});
        connect(add, &QAbstractButton::clicked, this, [this] {
            if (!state_->adding)
                Crash::act(_newCustomer(), customersTask);
        });
        actions << add;
    }
    count_ = new CountChip(QStringLiteral("0"), QStringLiteral("cust.count"));
    actions << count_;
    auto *header = new PageHeader({.title = L::t("cust.title"), .back = true, .actions = actions, .badge = true});
    connect(header, &PageHeader::backClicked, this, [this] { widgets::pop(this); });
    setHeader(header);
    if (!safety_net::buildBody(this, [this] { return buildBody(); }))
        return;
    refresh();
    // Runs from the event loop after the constructor has ended; with this as context, the call is
    // dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] { Crash::act(_load(), customersTask); });
}

QWidget *CustomersPage::buildBody()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildSearch());
    column->addWidget(buildGrid(), 1);
    return body;
}

QWidget *CustomersPage::buildSearch()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(GridFrame::margin, GridFrame::margin, GridFrame::margin, 0);
    column->setSpacing(6);
    search_ = new BoxRorod(QStringLiteral("cust.search"), BoxRorod::Look{.hint = L::t("cust.search"), .height = 44});
    connect(search_, &BoxRorod::submitted, this, [this](const QString &text) {
        state_->_filter(text);
        showRows();
    });
    column->addWidget(search_);
    offline_ = new IcText(L::t("bal.offlineBanner"), IcText::Look{.style = [] { return T::reg(11.5, C::amber()); }});
    offline_->setObjectName(QStringLiteral("cust.offline"));
    column->addWidget(offline_);
    return box;
}

QWidget *CustomersPage::buildGrid()
{
    auto *head = new StarRow(widths, {grid_ui::headCell(L::t("cust.colName"), false),
                                      grid_ui::headCell(L::t("cust.colMobile")),
                                      grid_ui::headCell(L::t("cust.colTax")),
                                      grid_ui::headCell(L::t("cust.colBalance"), true, &HeadInk::green)});
    list_ = new GridList(QStringLiteral("cust.list"), widths, 62,
                         {.count = [this] { return int(state_->rows.size()); },
                          .cells = [this](int index) { return _row(index); },
                          .key = [this](int index) {
                              // Named by account id rather than position, so the key follows the
                              // customer when a filter moves the row.
                              return QStringLiteral("cust.row.%1").arg(state_->rows[index].aid());
                          }});
    connect(list_, &GridList::cellTapped, this, &CustomersPage::tapped);
    views_ = new NotedRows(list_, QStringLiteral("cust.none"));
    grid_ = new GridFrame(head, views_);
    return grid_;
}

void CustomersPage::refresh()
{
    const CustomersState &s = *state_;
    // The total of allRows, not the number of filtered rows the list draws.
    count_->setText(QString::number(s.allRows.size()));
    offline_->setVisible(s.offline);
    grid_->setBusy(s.busy);
    views_->present(!s.rows.isEmpty(), !s.busy);
}

void CustomersPage::showRows()
{
    list_->reload();
    refresh();
}

QList<GridCell> CustomersPage::_row(int index) const
{
    const PartyRow &row = state_->rows[index];
    GridCell name{.texts = {{textOf(row.no()) + QStringLiteral(" — ") + CustomersState::nameOf(row), T::bold(13), 2}}};
    if (!textOf(row.city()).trimmed().isEmpty())
        name.texts << GridText{*row.city(), T::reg(10.5, C::muted()), 1};
    const QString phone = CustomersState::phoneOf(row);
    const GridText phoneText = phone.isEmpty() ? dash() : GridText{phone, T::reg(12.5, C::accent()), 1, true, Qt::LeftToRight};
    const QString tax = textOf(row.taxNum());
    const GridText taxText = tax.trimmed().isEmpty() ? dash() : GridText{tax, T::reg(12, C::ink()), 1, true, Qt::LeftToRight};
    // A balance of exactly 0 gets the success colour.
    const QColor tone = state_->balanceOf(row) >= 0 ? C::success() : C::danger();
    return {name, GridCell{.texts = {phoneText}}, GridCell{.texts = {taxText}},
            GridCell{.texts = {{state_->balanceText(row), T::bold(12.5, tone), 1, true, Qt::LeftToRight}}}};
}

void CustomersPage::tapped(int index, int cell)
{
    if (index < 0 || index >= state_->rows.size())
        return;
    // Copied, and passed on by value, because openRow() waits on messages and pages while a load
    // may replace state_->rows.
    const PartyRow row = state_->rows[index];
    const QString phone = CustomersState::phoneOf(row);
    // A phone cell that shows the dash falls through and opens the row like any other cell.
    if (cell == PhoneColumn && !phone.isEmpty()) {
        Crash::act(Desk::dial(this, phone), customersTask);
        return;
    }
    Crash::act(openRow(row), customersTask);
}

QCoro::Task<> CustomersPage::openRow(PartyRow row)
{
    // Tested before the id, so this row gets a message; a missing account id or no right to the
    // ledger ends the tap silently.
    if (CustomersState::notPushed(row)) {
        co_await widgets::showMessage(this, L::t("warn"), L::t("cust.notPushed"));
        co_return;
    }
    if (row.aid() <= 0 || !AppSession::canLedger())
        co_return;
    const LedgerState::Args statement{.aid = row.aid(), .accName = CustomersState::nameOf(row), .mobile = row.mobile()};
    co_await widgets::push(this, new LedgerPage(statement));
}

// A load and an addition may overlap; whichever sets the rows last wins.
QCoro::Task<> CustomersPage::_load()
{
    // Held by the steps as well, so the state outlives the page if that is closed during the load.
    const std::shared_ptr<CustomersState> s = state_;
    s->busy = true;
    refresh();
    Attempt::Steps steps;
    steps.settle = [s](const Attempt &) { s->busy = false; };
    steps.redraw = [this, s](const Attempt &done) {
        // A failed load skips the filter and redraws the rows as they stand; a finished one
        // applies whatever the search box holds by then.
        if (!done.failure)
            s->_filter(search_->text());
        showRows();
    };
    co_await Attempt::on(this, s->_load(), steps);
}

QCoro::Task<> CustomersPage::_newCustomer()
{
    QPointer<CustomersPage> alive(this);
    QStringList values;
    for (qsizetype i = 0; i < prompts.size(); ++i) {
        const widgets::PromptArgs args = promptArgs(prompts[i]);
        const QString key = QString::fromLatin1(prompts[i].key);
        const std::optional<QString> typed = co_await widgets::promptText(this, L::t("cust.newTitle"), L::t(key), key, args);
        if (!alive)
            co_return;
        // Only the first question can end the chain: values is still empty then, and a cancelled
        // or blank name gives up. Later on, a cancelled question just adds an empty string, so all
        // five answers are there for the indexes below.
        if (values.isEmpty() && (!typed || typed->trimmed().isEmpty()))
            co_return;
        values << typed.value_or(QString());
    }
    const QString name = values[0].trimmed();
    const std::shared_ptr<CustomersState> s = state_;
    // Raised only after the last answer, so leaving at the name question has nothing to undo;
    // settle lowers both.
    s->busy = s->adding = true;
    refresh();
    Attempt::Steps steps;
    steps.settle = [s](const Attempt &) { s->busy = s->adding = false; };
    // Draws only a failure; success is drawn further down, once the filter has been applied again.
    steps.redraw = [this](const Attempt &done) {
        if (done.failure)
            showRows();
    };
    // The address, asked last, is passed before the city: values[4], then values[3].
    const Attempt done = co_await Attempt::on(this, s->_add(name, values[1], values[2], values[4], values[3]), steps);
    if (!done.ok())
        co_return;
    // The call can succeed and still bring a refusal: ok() of the attempt speaks for the call,
    // ok() of the answer for the customer.
    const bool saved = s->added->ok();
    if (saved)
        s->_filter(search_->text());
    showRows();
    const QString said = addedText(*s->added, name);
    co_await widgets::showMessage(this, L::t(saved ? "done" : "error"), said);
    // The page may have been closed while the message was open. A customer can be saved though the
    // list could not be refreshed, and the user is told that separately.
    if (alive && saved && s->refreshFailed)
        co_await widgets::showMessage(this, L::t("warn"), L::t("cust.listNotRefreshed"));
}
