/*
 * Shows a list of accounts to choose from and hands the tapped one back to the caller waiting in
 * pick(). The constructor draws the remembered rows first, then starts a blank search; submitting
 * text or changing the scope starts another. search() reads through foundBy() and writes the
 * outcome into state_, from which refresh() rebuilds the list. The close button, the back button
 * and a row tap all go through close(), whose value pickedOf() turns back into a row or nothing.
 */
#include "ui/pages/sales/AccountPickerPage.h"

#include "core/Crash.h"
#include "core/L.h"
#include "session/AppSession.h"
#include "ui/Attempt.h"
#include "ui/BoxRorod.h"
#include "ui/Busy.h"
#include "ui/CatChip.h"
#include "ui/GlassButton.h"
#include "ui/IcText.h"
#include "ui/PageHeader.h"
#include "ui/grid_ui.h"
#include "ui/safety_net.h"
#include "ui/widgets.h"
#include "ui/pages/sales/PickRow.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString label = QStringLiteral("picker");

struct Scope {
    qint64 id;
    const char *key;
};
// In the order of the chips: refreshScopes() pairs scopes_[i] with scopeButtons[i]. Scope 0 has no
// button, so a picker opened with it shows no chip selected.
const Scope scopeButtons[] = {{3, "pick.scopeCust"}, {4, "pick.scopeSupp"}, {1, "pick.scopeSub"}};

// The accounts a search finds in the customers' list or the entry accounts'.
QCoro::Task<QList<Picked>> foundBy(bool customers, qint64 tp, qint64 scope, QString text)
{
    if (customers) {
        const QList<CustRow> rows = co_await Data::accountList(tp, text);
        const QList<Picked> picked = AccountPickerState::fromCustomers(rows);
        co_return picked;
    }
    const QList<EntryAccountRow> rows = co_await Data::entryAccountList(text, scope);
    const QList<Picked> picked = AccountPickerState::fromEntries(rows);
    co_return picked;
}

}

AccountPickerPage::AccountPickerPage(AccountPickerState::Args args, QWidget *parent)
    : RorodPage(parent), state_(std::move(args))
{
    auto *closeButton = new GlassButton(L::t(QStringLiteral("close")), QStringLiteral("pick.close"));
    connect(closeButton, &QAbstractButton::clicked, this, [this] { close(std::nullopt); });
    auto *header = new PageHeader({.title = state_.args.title, .actions = {closeButton}, .badge = true});
    connect(header, &PageHeader::backClicked, this, [this] { close(std::nullopt); });
    setHeader(header);
    // refresh() and search() use busy_ and list_, which buildBody() makes, so nothing more is run
    // when building fails.
    if (!safety_net::buildBody(this, [this] { return buildBody(); }, {QStringLiteral("pick.close")}))
        return;
    // Set before the search: with rows already there, the blank search leaves them in view instead
    // of clearing them and showing the busy mark.
    state_.rows = state_.remembered();
    refresh();
    Crash::act(search(QString()), label);
}

QWidget *AccountPickerPage::buildBody()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(10);
    if (state_.args.showScopes && !state_.customers())
        column->addWidget(scopeBar());
    column->addWidget(searchBand());
    list_ = new QScrollArea;
    list_->setObjectName(QStringLiteral("pick.list"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setWidgetResizable(true);
    column->addWidget(list_, 1);
    return body;
}

QWidget *AccountPickerPage::scopeBar()
{
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (const Scope &scope : scopeButtons) {
        auto *button = new CatChip(L::t(QString::fromLatin1(scope.key)), false,
                                   QStringLiteral("pick.scope.") + QString::number(scope.id));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(button, &QAbstractButton::clicked, this, [this, id = scope.id] { pickScope(id); });
        row->addWidget(button, 1);
        scopes_.append(button);
    }
    refreshScopes();
    return bar;
}

QWidget *AccountPickerPage::searchBand()
{
    auto *band = new QWidget;
    auto *row = new QHBoxLayout(band);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Without the search field search_ stays null, which pickScope() allows for; the stretch keeps
    // the busy mark at the far end.
    if (AppSession::showAccountSearch()) {
        search_ = new BoxRorod(QStringLiteral("pick.search"), BoxRorod::Look{.hint = L::t(QStringLiteral("pick.search"))});
        connect(search_, &BoxRorod::submitted, this,
                [this](const QString &text) { Crash::act(search(text), label); });
        row->addWidget(search_, 1);
        // The page stack focuses the page it opens: the field takes it.
        setFocusProxy(search_->editor());
    } else {
        row->addStretch(1);
    }
    busy_ = new Busy(24);
    busy_->setObjectName(QStringLiteral("pick.busy"));
    row->addWidget(busy_);
    band->setMinimumHeight(48);
    return band;
}

void AccountPickerPage::refreshScopes()
{
    for (qsizetype i = 0; i < scopes_.size(); ++i)
        scopes_[i]->setSelected(scopeButtons[i].id == state_.scope);
}

void AccountPickerPage::pickScope(qint64 scope)
{
    if (scope == state_.scope)
        return;
    state_.scope = scope;
    refreshScopes();
    Crash::act(search(search_ ? search_->text() : QString()), label);
}

void AccountPickerPage::refresh()
{
    busy_->setVisible(state_.busy);
    // Built anew each time. QScrollArea::setWidget() deletes the widget it held, so no pointer to
    // a row may be kept from one refresh to the next.
    auto *rows = new QWidget;
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (state_.rows.isEmpty() && !state_.busy)
        column->addWidget(grid_ui::emptyNote(L::t(QStringLiteral("pick.none")), QStringLiteral("pick.none")));
    for (const Picked &row : std::as_const(state_.rows)) {
        auto *shown = new PickRow(row, state_.balanceText(row), state_.offline);
        // Captures the row by value: a reference into state_.rows would dangle once a search
        // replaces the list.
        connect(shown, &QAbstractButton::clicked, this, [this, row] { close(row); });
        column->addWidget(shown);
    }
    column->addStretch(1);
    list_->setWidget(rows);
}

// Searches are not serialised; the newest one decides the rows and the busy mark.
QCoro::Task<> AccountPickerPage::search(QString text)
{
    const qint64 generation = ++state_.generation;
    // Typed text clears the old rows at once; a blank search clears only when there is nothing to
    // keep, so rows already listed stay until the answer comes.
    if (!text.trimmed().isEmpty() || state_.rows.isEmpty()) {
        state_.rows.clear();
        state_.busy = true;
        refresh();
    }
    const bool offlineBefore = AppSession::offline();
    // Taken before the first wait: a scope tapped meanwhile changes state_, and the queued effects
    // must belong to the list this search reads. The page may be gone after a wait, so the reads
    // below work from these locals.
    const QString listKey = state_.listKey();
    const bool customers = state_.customers();
    const qint64 tp = state_.directoryTp(), scope = state_.scope;
    // The page may close while the lists are read.
    QPointer<AccountPickerPage> self(this);
    std::optional<QList<Picked>> found;
    Data::Effects effects;
    bool offline = offlineBefore;
    const Attempted<QList<Picked>> listed = co_await Attempt::of(foundBy(customers, tp, scope, text));
    Attempt ended = listed;
    if (!listed.failure) {
        found = listed.value;
        // A search that lost the server on the way was answered from the cache.
        offline = offlineBefore || AppSession::offline();
        if (offline) {
            const Attempted<Data::Effects> pending = co_await Attempt::of(Data::pendingBalanceEffects(listKey));
            effects = pending.value;
            ended = pending;
        }
    }
    // Any other failure ends the search quietly.
    const Attempt::Steps steps{.showsFailure = false};
    const Attempt done = co_await Attempt::take(self.data(), ended, steps);
    // With searches 4 and 5 both waiting, 4 comes back to find the generation at 5 and leaves the
    // rows and the busy mark to 5.
    if (!done.shown || generation != state_.generation)
        co_return;
    // A failed listing leaves found empty: the rows and the offline mark stay as they were and
    // only the busy mark goes.
    if (found) {
        // shown() reads offline and effects from state_, so both must be set before it is called.
        state_.offline = offline;
        state_.effects = effects;
        state_.rows = state_.shown(*found);
    }
    state_.busy = false;
    refresh();
}

void AccountPickerPage::close(std::optional<Picked> picked)
{
    // A second tap while the page is closing must not pop the stack again.
    if (done_)
        return;
    done_ = true;
    widgets::pop(this, picked ? QVariant::fromValue(*picked) : QVariant());
}

QCoro::Task<std::optional<Picked>> AccountPickerPage::pick(QPointer<QWidget> context, AccountPickerState::Args args)
{
    auto *page = new AccountPickerPage(std::move(args));
    const QVariant closedWith = co_await widgets::push(context, page);
    co_return pickedOf(closedWith);
}

std::optional<Picked> AccountPickerPage::pickedOf(const QVariant &closedWith)
{
    // The empty QVariant sent when nothing was picked does not convert, and so gives nothing.
    if (!closedWith.canConvert<Picked>())
        return std::nullopt;
    return closedWith.value<Picked>();
}
