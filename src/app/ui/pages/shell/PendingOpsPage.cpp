/*
 * Drives the pending operations page: a button press starts a coroutine that asks the user where a
 * choice is needed, changes the queue through LocalStore or SyncService, then synchronises or
 * reloads. state_ decides what refresh shows, and load fills it and the list's model from the same
 * sorted operations. The page can be destroyed during an await, so a coroutine keeps a QPointer to
 * it and tests that before it touches members again.
 */
#include "ui/pages/shell/PendingOpsPage.h"

#include "core/Crash.h"
#include "core/L.h"
#include "data/LocalStore.h"
#include "data/QueueSnapshot.h"
#include "session/AppSession.h"
#include "sync/SyncService.h"
#include "ui/AccountPick.h"
#include "ui/Attempt.h"
#include "ui/Busy.h"
#include "ui/GlassButton.h"
#include "ui/IcText.h"
#include "ui/PageHeader.h"
#include "ui/grid_ui.h"
#include "ui/pages/shell/PendingOpsModel.h"
#include "ui/pages/shell/PendingOpsView.h"
#include "ui/pages/shell/SyncLogPage.h"
#include "ui/safety_net.h"
#include "ui/widgets.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

const QString label = QStringLiteral("PendingOps");

QString customerName(const PartyRow &row)
{
    // The Arabic name also stands in when the other one is missing or blank: in English, an enName
    // of " " still gives arName. With neither name the result is empty.
    const QString arabic = row.arName().value_or(QString()), other = row.enName().value_or(QString());
    if (L::lang() == u"ar" || other.trimmed().isEmpty())
        return arabic;
    return other;
}

QString customerPhone(const PartyRow &row)
{
    // Trimmed before the test, so a mobile of only spaces falls through to the phone instead of
    // showing as a blank.
    const QString mobile = row.mobile().value_or(QString()).trimmed();
    return mobile.isEmpty() ? row.phone().value_or(QString()).trimmed() : mobile;
}

// The operation as stored now with the tax account in its payload and its refusal
// forgotten; false when it is gone, its payload is no JSON object or the write failed.
QCoro::Task<bool> writeTaxAccount(qint64 id, qint64 account)
{
    std::optional<PendingOp> op;
    try {
        // Read again by id, because the page's copy dates from its last load and writing that back
        // could undo a change made since. A failed read is treated like an operation that is gone.
        op = co_await LocalStore::pendingOp(id);
    } catch (const std::exception &) {
        op.reset();
    }
    const std::optional<QString> payload = op ? PendingOpsState::withTaxAccount(op->payloadJson, account) : std::nullopt;
    if (!payload)
        co_return false;
    op->payloadJson = *payload;
    op->lastError.reset();
    op->attempts = 0;
    bool written = true;
    try {
        co_await LocalStore::updateOp(*op);
    } catch (const std::exception &) {
        written = false;
    }
    co_return written;
}

}

PendingOpsPage::PendingOpsPage(QWidget *parent) : RorodPage(parent)
{
    setObjectName(QStringLiteral("pend.page"));
    makeHeader();
    // Without a body the constructor stops here: refresh and the language handler use empty_,
    // list_ and busy_, which buildBody sets. makeHeader comes first because refresh also needs
    // syncButton_.
    if (!safety_net::buildBody(this, [this] { return buildBody(); }, {QStringLiteral("pend.report")}))
        return;
    connect(L::changed(), &LangNotifier::changed, this, [this] {
        makeHeader();
        empty_->setSource(L::t("pend.none"));
        refresh();
    });
    refresh();
    Crash::act(load(), label);
}

QWidget *PendingOpsPage::buildBody()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 7, 0, 7);
    column->setSpacing(0);
    empty_ = grid_ui::emptyNote(L::t("pend.none"), QStringLiteral("pend.none"));
    column->addWidget(empty_);
    list_ = new PendingOpsView;
    connect(list_, &PendingOpsView::buttonPressed, this, &PendingOpsPage::onButton);
    column->addWidget(list_, 1);
    busy_ = new Busy(28);
    busy_->setObjectName(QStringLiteral("pend.busy"));
    column->addWidget(busy_, 0, Qt::AlignHCenter);
    // Takes the spare height while the list is hidden, which keeps the note and the busy sign at
    // the top. With the list shown, its stretch of 1 wins over this 0.
    column->addStretch(0);
    return body;
}

void PendingOpsPage::makeHeader()
{
    auto *report = new GlassButton(L::t("synclog.open"), QStringLiteral("pend.report"));
    connect(report, &QAbstractButton::clicked, this, [this] { Crash::act(widgets::push(this, new SyncLogPage), label); });
    syncButton_ = new GlassButton(L::t("main.syncNow"), QStringLiteral("pend.sync"));
    connect(syncButton_, &QAbstractButton::clicked, this, [this] { Crash::act(sync(), label); });
    auto *header = new PageHeader(
        {.title = L::t("pend.title"), .back = true, .backLabel = L::t("back"), .actions = {report, syncButton_}, .badge = true});
    connect(header, &PageHeader::backClicked, this, [this] { widgets::pop(this); });
    setHeader(header);
    // A language change builds a new header, and a new button starts enabled. When that happens in
    // the middle of a synchronisation, this line carries the disabled state over.
    syncButton_->setEnabled(!state_.syncing);
}

void PendingOpsPage::refresh()
{
    // Before the first load ends only the busy sign shows, since operations holds no value. After
    // it, either the note or the list shows, and a running synchronisation adds the busy sign to
    // it.
    empty_->setVisible(state_.emptyShown());
    list_->setVisible(state_.operations && !state_.operations->isEmpty());
    busy_->setVisible(state_.progressShown());
    syncButton_->setEnabled(!state_.syncing);
}

// Loads overlap when an action ends while an earlier load still reads; the newest one shows.
QCoro::Task<> PendingOpsPage::load()
{
    // The user may leave the page while the queue is read.
    QPointer<PendingOpsPage> self(this);
    // Each load takes the next number and compares it once the read ends. If load 1 is still
    // reading when load 2 starts, loads_ is 2, so load 1 finds 1 != 2 and drops its result, even
    // if it finishes last.
    const qint64 generation = ++loads_;
    QueueSnapshot queue;
    try {
        queue = co_await QueueSnapshot::read(AppSession::scope());
    } catch (const std::exception &) {
        // A failed read ends as an empty queue, so the page leaves its loading state and shows the
        // empty note.
        queue = QueueSnapshot{};
    }
    // self is tested first, as loads_ belongs to the page and can't be read once the page is gone.
    if (!self || generation != loads_)
        co_return;
    state_.operations = PendingOpsState::sorted(std::move(queue.operations));
    list_->operations()->setOperations(*state_.operations, queue.savedUnposted);
    refresh();
}

void PendingOpsPage::onButton(PendingCardDelegate::Button button, qint64 id)
{
    const int row = list_->operations()->rowOf(id);
    if (row < 0)
        return;
    // A copy, not a reference into the model: the actions below wait on dialogs and on the store,
    // and a load in the meantime replaces the model's list.
    const PendingOp op = list_->operations()->operation(row);
    switch (button) {
    case PendingCardDelegate::Button::TaxFix:
        Crash::act(fixTax(op), label);
        break;
    case PendingCardDelegate::Button::SendAgain:
        Crash::act(sendAgain(op), label);
        break;
    case PendingCardDelegate::Button::Post:
        // The push posts a saved voucher before anything else of it, and never saves it again.
        Crash::run(sync(), label);
        break;
    case PendingCardDelegate::Button::Delete:
        Crash::act(remove(op), label);
        break;
    case PendingCardDelegate::Button::None:
        break;
    }
}

QCoro::Task<> PendingOpsPage::remove(PendingOp op)
{
    QPointer<PendingOpsPage> self(this);
    QList<qint64> stranded;
    // Documents queued for a customer go with it. With documents 8 and 9 waiting on customer 5,
    // the question gives the count 2, and a yes deletes 8, 9 and 5 in one call. Other kinds are
    // deleted alone.
    if (op.kind == u"customer") {
        try {
            stranded = co_await SyncService::queuedForCustomer(op.id);
        } catch (const std::exception &) {
            stranded.clear();
        }
    }
    bool yes = false;
    if (stranded.isEmpty()) {
        yes = co_await widgets::ask(self.data(), L::t("pend.delete"), L::t("pend.deleteConfirm"));
    } else {
        const QString body = L::f(QStringLiteral("pend.custDocs"), {stranded.size()});
        yes = co_await widgets::ask(self.data(), L::t("pend.delete"), body, L::t("pend.deleteAll"), L::t("pend.keepAll"));
    }
    if (!yes)
        co_return;
    stranded.append(op.id);
    try {
        co_await LocalStore::deleteOps(stranded);
    } catch (const std::exception &) {
        // The reload shows the operation still there.
    }
    // Runs even when the page was left during the deletion, because the pending state it refreshes
    // is kept outside the page. Only the reload needs the page.
    co_await SyncService::refreshPending();
    if (self)
        co_await load();
}

QCoro::Task<> PendingOpsPage::fixTax(PendingOp op)
{
    QPointer<PendingOpsPage> self(this);
    const AccountPick::Request request{.kind = QStringLiteral("entry"), .tp = 22, .scope = 0,
                                       .title = L::t("pend.pickTax"), .showScopes = false};
    const std::optional<Picked> picked = co_await AccountPick::open(self.data(), request);
    // Closing the picker, or picking an entry without a positive account id, leaves the operation
    // and its refusal as they were.
    if (!picked || picked->accountId <= 0)
        co_return;
    const bool written = co_await writeTaxAccount(op.id, picked->accountId);
    // The new account is stored whether or not the page is still there; only the synchronisation
    // that follows, with its message, depends on the page.
    if (written && self)
        co_await syncAndReport();
}

QCoro::Task<> PendingOpsPage::sendAgain(PendingOp op)
{
    QPointer<PendingOpsPage> self(this);
    // Customers take their own path, which looks for a match on the server before it asks
    // anything. Other kinds need one yes, and pass no match so that release only lifts the hold.
    if (op.kind == u"customer") {
        co_await sendHeldCustomer(op);
        co_return;
    }
    const bool yes = co_await widgets::ask(self.data(), L::t("pend.sendAgain"), L::t("pend.sendAgainAsk"));
    if (yes && self)
        co_await release(op.id, std::nullopt);
}

// A customer the server may have made already: the server's customer of the same
// name and phone, when there is one, is offered before a second one is made.
QCoro::Task<> PendingOpsPage::sendHeldCustomer(PendingOp op)
{
    QPointer<PendingOpsPage> self(this);
    const Attempt::Steps steps{.title = L::t("pend.sendAgain"), .evenWhenClosed = true};
    const Attempted<std::optional<PartyRow>> found =
        co_await Attempt::on(this, SyncService::heldCustomerMatch(op.id), steps);
    // Without an answer to the search it can't be known whether the customer exists already, so
    // nothing is released and the hold stays.
    if (found.lost || found.failure)
        co_return;
    const std::optional<PartyRow> match = found.value;
    bool take = false;
    if (match) {
        const QString title = L::f(QStringLiteral("pend.matchAsk"), {customerName(*match), customerPhone(*match)});
        const QStringList options{L::t("pend.useMatch"), L::t("pend.sendNew")};
        const std::optional<QString> choice = co_await widgets::chooseOne(self.data(), title, options);
        if (!choice)
            co_return;
        // chooseOne returns the text of the chosen option, so it is compared with the first one,
        // the offer to use the match. Closing the dialog has already returned above, with the hold
        // kept.
        take = *choice == options.first();
    } else {
        const bool yes = co_await widgets::ask(self.data(), L::t("pend.sendAgain"), L::t("pend.sendAgainAsk"));
        if (!yes)
            co_return;
    }
    // An empty value tells release to send the held customer as a new one; a row tells it to use
    // the server's customer instead. With no match found, take stays false and the value is empty.
    const std::optional<PartyRow> taken = take ? match : std::nullopt;
    if (self)
        co_await release(op.id, taken);
}

namespace {

// Lifts the hold, or takes the server's customer for the held one.
QCoro::Task<> liftHold(qint64 id, std::optional<PartyRow> match)
{
    if (match)
        co_await SyncService::takeHeldCustomer(id, *match);
    else
        co_await SyncService::releaseHeld(id);
}

}

// Lifts the hold, or takes the server's customer for the held one, then synchronises.
QCoro::Task<> PendingOpsPage::release(qint64 id, std::optional<PartyRow> match)
{
    QPointer<PendingOpsPage> self(this);
    const Attempt::Steps steps{.title = L::t("pend.sendAgain"), .evenWhenClosed = true};
    const Attempt lifted = co_await Attempt::on(self.data(), liftHold(id, match), steps);
    // A failed attempt ends here without a synchronisation, as the operation was not released for
    // sending.
    if (lifted.ok() && self)
        co_await syncAndReport();
}

QCoro::Task<> PendingOpsPage::sync()
{
    // The header button is disabled during a run, but a card's Post button also comes here and
    // stays pressable, so the flag is what stops a second run.
    if (state_.syncing)
        co_return;
    co_await syncAndReport();
}

QCoro::Task<> PendingOpsPage::syncAndReport()
{
    QPointer<PendingOpsPage> self(this);
    // Set before the first await, so the busy sign is up and the header button off for the whole
    // run.
    state_.syncing = true;
    refresh();
    const SyncOutcome outcome = co_await SyncService::trySync(false);
    if (!self)
        co_return;
    // Cleared before the message opens, otherwise the page would look busy until the user closes
    // it. The reload comes after the message, so the cards change once it is closed.
    state_.syncing = false;
    refresh();
    const QString title = L::t(outcome.ok ? "main.sync" : "main.syncFail");
    co_await widgets::showMessage(self.data(), title, outcome.message);
    if (self)
        co_await load();
}
