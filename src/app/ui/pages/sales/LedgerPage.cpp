/*
 * Shows an account statement and lets the user run, print or send it. The filters write straight
 * into the shared LedgerState; a run fills its rows, then showRows() works out the stripes,
 * reloads the list and calls refresh(), which copies the state into the labels and picks the view.
 * The buttons start coroutines through Crash::act() under one task name. These hold the state by
 * shared pointer or check a QPointer after a dialog, since the page may close while they wait.
 * Printing needs the payload of a successful run, and sending needs a run that matches the chosen
 * account and dates.
 */
#include "ui/pages/sales/LedgerPage.h"

#include "core/Crash.h"
#include "core/Fmt.h"
#include "core/L.h"
#include "net/NetFault.h"
#include "net/PermInfo.h"
#include "net/UserInfo.h"
#include "session/AppSession.h"
#include "ui/Attempt.h"
#include "ui/BlueButton.h"
#include "ui/Caption.h"
#include "ui/DateBox.h"
#include "ui/ErrorText.h"
#include "ui/FilterCard.h"
#include "ui/FootBar.h"
#include "ui/GlassIcon.h"
#include "ui/GridFrame.h"
#include "ui/IcText.h"
#include "ui/LineButton.h"
#include "ui/ListLayout.h"
#include "ui/PageHeader.h"
#include "ui/StarRow.h"
#include "ui/TapText.h"
#include "ui/Tick.h"
#include "ui/grid_ui.h"
#include "ui/safety_net.h"
#include "ui/widgets.h"
#include "ui/pages/sales/AccountPickerPage.h"
#include "ui/pages/sales/PrintPreviewPage.h"
#include "ui_kit/C.h"
#include "ui_kit/HeadInk.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>

namespace {

// The values are the positions of the widgets in views_, so their order must match the insertions
// in buildGrid() and the index set by refresh().
enum View { Nothing, EmptyNote, Rows };

// Column weights shared by the header and the list, which keeps the two aligned. The cells of a
// row must cover five columns in total, spans included.
const QList<double> widths{2.1, 1.25, 1.0, 1.0, 1.15};
const QString ledgerTask = QStringLiteral("ledger");

// An amount as the server wrote it; a zero one is a muted dash.
GridText amountOf(const std::optional<QString> &text, const QColor &colour, bool bold)
{
    // When the amount is replaced by a dash, the caller's colour and weight are dropped, so a zero
    // debit does not show in green.
    const grid_ui::Shown shown = grid_ui::dashIfZero(text);
    const TextStyle style = shown.dash ? T::reg(11.5, C::muted()) : bold ? T::bold(11.5, colour) : T::reg(11.5, colour);
    return {shown.text, style, 1, true, Qt::LeftToRight};
}

QWidget *labelled(const QString &label, QWidget *field)
{
    return Caption::over(new IcText(label, IcText::Look{.style = [] { return T::reg(11.5, C::muted()); }}), field);
}

AccountPickerState::Args pickerArgs()
{
    // Administrators and users with the main permission pick with scope 0; the rest get scope 3.
    const bool everyAccount = AppSession::user().isAdmin() || AppSession::perms().isMain();
    return {.kind = QStringLiteral("entry"), .tp = 22, .scope = everyAccount ? 0 : 3, .title = L::t("led.pickAccTitle")};
}

PrintPreviewArgs statementPrint(const LedgerState &s, qint64 reportId)
{
    // The query is the payload stored by the last successful run, not one built from the filters,
    // so dates changed since then do not alter what is printed.
    return {.title = s.printTitle(), .reports = s.reports, .reportId = reportId, .query = s.payload};
}

PrintPreviewArgs invoicePrint(const LedgerRow &row)
{
    return {.tp = row.getTP(), .docId = row.getIID(), .propId = row.getPropId(), .title = LedgerState::documentOf(row)};
}

// A print the server could not be reached for says that printing needs it.
QString printFailureText(std::exception_ptr failure)
{
    // Rethrowing is the way to learn the type held by an exception_ptr. Anything other than a
    // NetFault gets the general error text.
    try {
        std::rethrow_exception(failure);
    } catch (const NetFault &) {
        return L::t("prn.offline");
    } catch (...) {
        return ErrorText::of(failure);
    }
}

widgets::PromptArgs numberPrompt(const QString &mobile)
{
    // The account's mobile is just a starting value; the number used is the one the user confirms.
    return {.accept = L::t("ok"), .cancel = L::t("no"), .initial = mobile, .keyboard = Keyboard::phone};
}

}

LedgerPage::LedgerPage(LedgerState::Args args, QWidget *parent)
    : RorodPage(parent), state_(std::make_shared<LedgerState>(args))
{
    setObjectName(QStringLiteral("led.page"));
    auto *wa = new GlassIcon(L::t("wa.title"), QStringLiteral("led.wa"), GlassIcon::Look{.icon = Sym::phone});
    connect(wa, &QAbstractButton::clicked, this, [this] { Crash::act(_waSend(), ledgerTask); });
    auto *print = new GlassIcon(L::t("prn.title"), QStringLiteral("led.print"), GlassIcon::Look{.icon = Sym::printer});
    connect(print, &QAbstractButton::clicked, this, [this] {
        // _print() does not test busy itself, so this check keeps a print from starting during a
        // run or another print.
        if (!state_->busy)
            Crash::act(_print(), ledgerTask);
    });
    auto *header = new PageHeader({.title = L::t("led.title"), .back = true, .actions = {wa, print}, .badge = true});
    connect(header, &PageHeader::backClicked, this, [this] { widgets::pop(this); });
    setHeader(header);
    // refresh() below uses widgets that buildFilters() and buildGrid() create, so the constructor
    // stops here when the body was not built.
    if (!safety_net::buildBody(this, [this] { return list_layout::body(buildFilters(), buildGrid()); }))
        return;
    debits_ = new IcText(QString(), IcText::Look{.style = [] { return T::semi(C::okText(), 12.5); }, .maxLines = 1});
    debits_->setObjectName(QStringLiteral("led.debits"));
    credits_ = new IcText(QString(), IcText::Look{.style = [] { return T::reg(12.5, C::critText()); }, .maxLines = 1});
    credits_->setObjectName(QStringLiteral("led.credits"));
    balance_ = grid_ui::footTotal(QString(), QStringLiteral("led.balance"));
    auto *foot = new FootBar(16);
    foot->content()->addWidget(debits_);
    foot->content()->addWidget(credits_);
    foot->content()->addStretch(1);
    foot->content()->addWidget(balance_);
    setFoot(foot);
    refresh();
    // An account handed in runs at once. The zero timer delays it until the event loop turns,
    // after the constructor has finished, and having the page as context drops the call if the
    // page is destroyed first.
    if (state_->aid > 0)
        QTimer::singleShot(0, this, [this] { Crash::act(_run(), ledgerTask); });
}

FilterCard *LedgerPage::buildFilters()
{
    auto *card = new FilterCard;
    account_ = new LineButton(QString(), QStringLiteral("led.acc"));
    connect(account_, &QAbstractButton::clicked, this, [this] { Crash::act(_pickAccount(), ledgerTask); });
    from_ = new DateBox(state_->from, QStringLiteral("led.from"));
    to_ = new DateBox(state_->to, QStringLiteral("led.to"));
    // Picking a day changes the state alone. The rows on screen stay as they are until the next
    // run, and summary() returns nothing while the dates differ from those of the last run.
    connect(from_, &DateBox::picked, this, [this](const QDate &day) { state_->from = day; });
    connect(to_, &DateBox::picked, this, [this](const QDate &day) { state_->to = day; });
    auto *dates = new QHBoxLayout;
    dates->setSpacing(8);
    dates->addWidget(labelled(L::t("from"), from_), 1);
    dates->addWidget(labelled(L::t("to"), to_), 1);
    prev_ = new Tick(false, QStringLiteral("led.prev"));
    connect(prev_, &QAbstractButton::toggled, this, [this](bool on) { state_->prevBalance = on; });
    auto *prevLabel = new TapText(L::t("led.prevBal"), IcText::Look{.maxLines = 1}, QStringLiteral("led.prevLabel"));
    // The label toggles the tick rather than the state, so prevBalance still changes in one place,
    // the toggled handler above.
    connect(prevLabel, &TapText::tapped, prev_, &QAbstractButton::toggle);
    run_ = new BlueButton(L::t("led.show"), QStringLiteral("led.run"), BlueButton::Look{.height = 40});
    connect(run_, &QAbstractButton::clicked, this, [this] { Crash::act(_run(), ledgerTask); });
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(prev_, 0, Qt::AlignVCenter);
    line->addWidget(prevLabel, 1, Qt::AlignVCenter);
    line->addWidget(run_);
    card->content()->addWidget(account_);
    card->content()->addLayout(dates);
    card->content()->addLayout(line);
    return card;
}

QWidget *LedgerPage::buildGrid()
{
    auto *head = new StarRow(widths, {grid_ui::headCell(L::t("led.colStat"), false), grid_ui::headCell(L::t("led.colMove")),
                                      grid_ui::headCell(L::t("led.colDebit"), true, &HeadInk::green),
                                      grid_ui::headCell(L::t("led.colCredit"), true, &HeadInk::credit),
                                      grid_ui::headCell(L::t("led.colBalance"))});
    // The count is 0 while there are no rows. The cell and ground callbacks read rows without
    // testing it, so they depend on being called for indexes below that count.
    list_ = new GridList(QStringLiteral("led.list"), widths, 60,
                         {.count = [this] { return state_->rows ? int(state_->rows->size()) : 0; },
                          .cells = [this](int index) { return _cells(index); },
                          .key = [](int index) { return QStringLiteral("led.row.%1").arg(index); },
                          .ground = [this](int index) { return groundOf(index); }});
    connect(list_, &GridList::rowTapped, this, &LedgerPage::tapped);
    empty_ = grid_ui::emptyNote(QString(), QStringLiteral("led.empty"));
    views_ = new QStackedWidget;
    views_->insertWidget(Nothing, new QWidget);
    views_->insertWidget(EmptyNote, list_layout::noteBox(empty_));
    views_->insertWidget(Rows, list_);
    grid_ = new GridFrame(head, views_);
    return grid_;
}

void LedgerPage::refresh()
{
    const LedgerState &s = *state_;
    account_->setText(s.aid < 1 || s.accName.isEmpty() ? L::t("led.pickAcc") : s.accName);
    run_->setEnabled(!s.busy);
    grid_->setBusy(s.busy);
    // Three cases: no rows at all leaves the area blank, an empty list shows the note, and a
    // filled one shows the list. An empty list is therefore not the same as none.
    View view = Nothing;
    if (s.rows)
        view = s.rows->isEmpty() ? EmptyNote : Rows;
    views_->setCurrentIndex(view);
    empty_->setSource(s.emptyText);
    debits_->setSource(L::t("led.debit") + Fmt::n(s.debits()));
    credits_->setSource(L::t("led.credit") + Fmt::n(s.credits()));
    balance_->setSource(L::t("led.balance") + Fmt::n(s.balance()));
}

void LedgerPage::_showBusy(bool busy)
{
    // Uses refresh() and not showRows(), because the rows have not changed and the list needs no
    // reload.
    state_->busy = busy;
    refresh();
}

void LedgerPage::showRows()
{
    // The stripes are worked out before the reload because groundOf() reads them for the rows
    // being drawn. They must be rebuilt whenever the rows are replaced, as they are matched by
    // index.
    stripes_ = state_->rows ? LedgerState::stripes(*state_->rows) : QList<bool>();
    list_->reload();
    refresh();
}

QColor LedgerPage::groundOf(int index) const
{
    const LedgerRow &row = state_->rows->at(index);
    // Summary lines take a ground chosen by their negative id, or the plain coat when none is set
    // for it. Movements follow the stripes, and value() gives false for an index beyond them.
    if (LedgerState::isSummary(row))
        return C::statementGround(row.getID()).value_or(C::coat());
    return stripes_.value(index) ? C::bg() : C::coat();
}

QList<GridCell> LedgerPage::_cells(int index) const
{
    const LedgerRow &row = state_->rows->at(index);
    if (LedgerState::isSummary(row)) {
        // Summary ids from -6 to -3 are set larger: -4 gets size 13, while -1 and -7 get 12.
        const qreal size = row.getID() <= -3 && row.getID() >= -6 ? 13 : 12;
        const QColor black = C::statementInk();
        // The text spans the first four columns and the balance fills the fifth, which keeps it
        // under the balance heading.
        return {GridCell{.texts = {{LedgerState::statementOf(row), T::bold(size, black), 2}}, .span = 4},
                GridCell{.texts = {{row.getBalance().value_or(QString()).trimmed(), T::bold(size, black), 1, true,
                                    Qt::LeftToRight}}}};
    }
    GridCell statement{.texts = {{LedgerState::statementOf(row), T::reg(12, C::ink()), 2}}};
    const QString opposite = row.getAccOpposite().value_or(QString()).trimmed();
    if (!opposite.isEmpty())
        statement.texts << GridText{opposite, T::reg(10.5, C::muted()), 1};
    GridText document{LedgerState::documentOf(row), T::reg(12, C::ink()), 1, true};
    // The icon uses the same test as tapped(), so a row shows a printer exactly when a tap on it
    // offers to print.
    if (state_->_printable(row))
        document.icon = Sym::printer;
    return {statement,
            GridCell{.texts = {document, {row.getDate().value_or(QString()), T::reg(10.5, C::muted()), 1, true, Qt::LeftToRight}}},
            GridCell{.texts = {amountOf(row.getDebit(), C::success(), false)}},
            GridCell{.texts = {amountOf(row.getCredit(), C::danger(), false)}},
            GridCell{.texts = {amountOf(row.getBalance(), C::ink(), true)}}};
}

void LedgerPage::tapped(int index)
{
    // The rows may have been cleared or replaced by a run, so the index is checked against the
    // present list.
    if (!state_->rows || index < 0 || index >= state_->rows->size())
        return;
    // A copy, since a new run can replace the rows while the confirmation dialog is open.
    const LedgerRow row = state_->rows->at(index);
    if (state_->_printable(row))
        Crash::act(_printRow(row), ledgerTask);
}

QCoro::Task<> LedgerPage::_pickAccount()
{
    QPointer<LedgerPage> alive(this);
    const AccountPickerState::Args args = pickerArgs();
    const std::optional<Picked> picked = co_await AccountPickerPage::pick(this, args);
    // The page may be gone once the picker returns, so alive is tested before any member is
    // touched. Leaving the picker without a choice keeps the current account.
    if (!alive || !picked)
        co_return;
    state_->aid = picked->accountId;
    state_->accName = picked->name;
    refresh();
}

QCoro::Task<> LedgerPage::_run()
{
    // The local pointer keeps the state alive for the run even if the page is closed meanwhile.
    const std::shared_ptr<LedgerState> s = state_;
    if (s->busy)
        co_return;
    if (s->aid < 1) {
        co_await widgets::showMessage(this, L::t("warn"), L::t("led.needAcc"));
        co_return;
    }
    if (AppSession::offline()) {
        co_await widgets::showMessage(this, L::t("warn"), L::t("led.onlineOnly"));
        co_return;
    }
    // busy is set before the first await of the run, so a second tap ends at the check above.
    // Dropping the rows and the payload first means that a failed run leaves no earlier statement
    // to print.
    s->busy = true;
    s->rows.reset();
    s->payload.reset();
    showRows();
    Attempt::Steps steps;
    // Settling touches just the shared state, through its own pointer; the widgets are left to the
    // redraw step.
    steps.settle = [s](const Attempt &) { s->busy = false; };
    steps.redraw = [this](const Attempt &) { showRows(); };
    co_await Attempt::on(this, s->_run(), steps);
}

QCoro::Task<> LedgerPage::_print()
{
    QPointer<LedgerPage> alive(this);
    const std::shared_ptr<LedgerState> s = state_;
    // The payload is missing before the first run, during a run and after a failed one.
    if (!s->payload || s->payload->isEmpty()) {
        co_await widgets::showMessage(this, L::t("warn"), L::t("led.printNeedRun"));
        co_return;
    }
    if (AppSession::offline()) {
        co_await widgets::showMessage(this, L::t("warn"), L::t("prn.offline"));
        co_return;
    }
    _showBusy(true);
    Attempt::Steps steps;
    steps.settle = [this](const Attempt &) { _showBusy(false); };
    // The failure is shown further down instead, where printFailureText() can word a lost
    // connection as a printing matter.
    steps.showsFailure = false;
    const Attempt done = co_await Attempt::on(this, s->_fetchReports(), steps);
    if (!done.shown)
        co_return;
    if (done.failure) {
        const QString said = printFailureText(done.failure);
        co_await widgets::showMessage(this, L::t("error"), said);
        co_return;
    }
    // _fetchReports() drops an empty answer, so no value here means the server offered no designs.
    if (!s->reports) {
        co_await widgets::showMessage(this, L::t("prn.title"), L::t("led.noReports"));
        co_return;
    }
    const QStringList options = s->reportOptions();
    const std::optional<QString> chosen = co_await widgets::chooseOne(this, L::t("prn.pickReport"), options);
    // Both the page and the designs are tested again, as the dialog gave other work time to run.
    if (!alive || !chosen || !s->reports)
        co_return;
    // The dialog returns text, so the design is found by position. This relies on reportOptions()
    // giving one line per design in the order of the list.
    const qsizetype at = options.indexOf(*chosen);
    if (at < 0)
        co_return;
    const PrintPreviewArgs args = statementPrint(*s, s->reports->list().at(at).rid());
    co_await widgets::push(this, new PrintPreviewPage(args));
}

QCoro::Task<> LedgerPage::_printRow(LedgerRow row)
{
    QPointer<LedgerPage> alive(this);
    if (AppSession::offline()) {
        co_await widgets::showMessage(this, L::t("warn"), L::t("prn.offline"));
        co_return;
    }
    // The question names the document, so the user can see which row was tapped before confirming.
    const QString body = L::t("led.printInvAsk") + QStringLiteral("\n") + LedgerState::documentOf(row);
    const bool yes = co_await widgets::ask(this, L::t("led.printInv"), body, L::t("ok"), L::t("cancel"));
    if (!alive || !yes)
        co_return;
    const PrintPreviewArgs args = invoicePrint(row);
    co_await widgets::push(this, new PrintPreviewPage(args));
}

QCoro::Task<> LedgerPage::_waSend()
{
    QPointer<LedgerPage> alive(this);
    const std::shared_ptr<LedgerState> s = state_;
    if (s->aid < 1) {
        co_await widgets::showMessage(this, L::t("warn"), L::t("led.needAcc"));
        co_return;
    }
    // Taken before the number is asked for, so the text sent belongs to the account and dates
    // chosen at the tap. It is none when they differ from the last run.
    const std::optional<QString> text = s->summary();
    if (!text) {
        co_await widgets::showMessage(this, L::t("warn"), L::t("led.waNeedRun"));
        co_return;
    }
    const widgets::PromptArgs args = numberPrompt(s->mobile);
    const std::optional<QString> number =
        co_await widgets::promptText(this, L::t("wa.title"), L::t("wa.number"), QStringLiteral("led.wato"), args);
    // A cancelled prompt and a blank number both end here without sending.
    if (!alive || !number || number->trimmed().isEmpty())
        co_return;
    const Attempt::Steps steps{.title = L::t("wa.title")};
    const Attempt done = co_await Attempt::on(this, s->_sendSummary(*number, *text), steps);
    if (!done.ok())
        co_return;
    // The request can succeed with no reply or an empty one, and the general error word is shown
    // then.
    const QString shown = s->sentReply && !s->sentReply->isEmpty() ? *s->sentReply : L::t("error");
    co_await widgets::showMessage(this, L::t("wa.title"), shown);
}
