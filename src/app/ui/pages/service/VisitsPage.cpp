/*
 * Runs the actions of the visit screen: loading the log, picking a customer, taking a location,
 * saving a visit and opening the map. The constructor builds the widgets of one mode and queues
 * its first action, locating in quick mode and loading otherwise. Actions change state_ and call
 * refresh to copy it into the widgets. A successful save closes the screen in quick mode and loads
 * the log again in full mode. The page can be destroyed during an await, so a coroutine must find
 * out whether it still exists before touching members again.
 */
#include "ui/pages/service/VisitsPage.h"

#include "core/Clock.h"
#include "core/Crash.h"
#include "core/L.h"
#include "data/Data.h"
#include "data/OfflineDataMissing.h"
#include "data/OrvaneStore.h"
#include "native/Launch.h"
#include "net/SaveResponse.h"
#include "ui/AccountPick.h"
#include "ui/Attempt.h"
#include "ui/ErrorText.h"
#include "ui/PageHeader.h"
#include "ui/pages/service/VisitLogDelegate.h"
#include "ui/pages/service/VisitLogModel.h"
#include "ui/pages/service/VisitLogView.h"
#include "ui/pages/service/service_ui.h"
#include "ui/safety_net.h"
#include "ui/widgets.h"

#include <QPointer>
#include <QTimer>

namespace {

// Offline with no log kept for these days: the queued visits are all there is.
QCoro::Task<QList<VisitRow>> loggedVisits(std::pair<QString, QString> window)
{
    QList<VisitRow> listed;
    try {
        // Only OfflineDataMissing ends in an empty list; other exceptions leave this coroutine and
        // reach the Attempt that awaits it.
        listed = co_await Data::visits(window.first, window.second);
    } catch (const OfflineDataMissing &) {
    }
    const QList<VisitRow> kept = listed;
    co_return kept;
}

}

VisitsPage::VisitsPage(bool quick, std::optional<Picked> customer, QWidget *parent)
    : RorodPage(parent), state_(quick, std::move(customer))
{
    setObjectName(QStringLiteral("vis.page"));
    if (quick) {
        setHeader(quickHeader());
        // refresh uses the widget pointers unchecked, so the constructor must stop before it when
        // the body was not built.
        if (!safety_net::buildBody(this, [this] { return quickBody(); }))
            return;
        setFoot(quickFoot());
        // The zero timer starts the action after the constructor has ended. With the page as its
        // context, it is dropped if the page goes first.
        QTimer::singleShot(0, this, [this] { run(_captureLocation(), QStringLiteral("Visits.locate")); });
    } else {
        setHeader(fullHeader());
        if (!safety_net::buildBody(this, [this] { return fullBody(); }))
            return;
        connect(log_->delegate(), &VisitLogDelegate::locationTapped, this, &VisitsPage::openMap);
        QTimer::singleShot(0, this, [this] { run(_load(), QStringLiteral("Visits.load")); });
    }
    refresh();
}

void VisitsPage::run(QCoro::Task<> work, const QString &label) { Crash::act(std::move(work), label); }

QCoro::Task<> VisitsPage::_load()
{
    QPointer<VisitsPage> alive(this);
    // If a second load starts during the first, loadGen_ becomes 2, and the first, which remembers
    // 1, is no longer current.
    const int generation = ++loadGen_;
    state_.busy = true;
    state_.rows.clear();
    log_->logModel()->setRows(state_.rows);
    refresh();
    const std::pair<QString, QString> window = VisitsPageState::logWindow(Clock::now());
    const QList<VisitRow> pending = co_await Data::pendingVisits();
    Attempt::Steps steps;
    // The screen may have been closed, or a newer load started, meanwhile.
    steps.current = [this, generation] { return generation == loadGen_; };
    steps.settle = [this](const Attempt &done) {
        state_.busy = false;
        // On success the refresh waits until the rows are set; here the list is still empty and
        // the note for an empty log would be switched on.
        if (done.failure)
            refresh();
    };
    // alive gives null if the page went away while the queued visits were read, where this would
    // be a dangling pointer.
    const Attempted<QList<VisitRow>> done = co_await Attempt::on(alive.data(), loggedVisits(window), steps);
    if (!done.ok())
        co_return;
    // The model gets this same list in the same order, so openMap can use the row number of a tap
    // as an index into state_.rows.
    state_.rows = pending + done.value;
    log_->logModel()->setRows(state_.rows);
    refresh();
}

QCoro::Task<> VisitsPage::_pickCustomer()
{
    QPointer<VisitsPage> alive(this);
    const AccountPick::Request customers{.kind = QStringLiteral("entry"), .tp = 22, .scope = 3,
                                         .title = L::t(QStringLiteral("vis.pickCustTitle")), .showScopes = false};
    const std::optional<Picked> picked = co_await AccountPick::open(this, customers);
    // Without a pick the customer chosen earlier stays.
    if (!alive || !picked)
        co_return;
    state_.customer = picked;
    refresh();
}

QCoro::Task<> VisitsPage::_captureLocation()
{
    if (state_.locating)
        co_return;
    QPointer<VisitsPage> alive(this);
    state_.locating = true;
    state_.locText = L::t(QStringLiteral("vis.locating"));
    refresh();
    std::optional<Geo::Fix> fix;
    // The exception is only kept at first, so that the test for a closed page comes before the
    // error text is written to state_.
    std::exception_ptr failure;
    try {
        fix = co_await Geo::locate(std::chrono::seconds(locateSeconds));
    } catch (...) {
        failure = std::current_exception();
    }
    // The screen may have been closed while the position was awaited.
    if (!alive)
        co_return;
    if (failure)
        state_.locText = L::t(QStringLiteral("vis.locErr")) + ErrorText::of(failure);
    else
        state_.took(fix);
    state_.locating = false;
    refresh();
}

QCoro::Task<> VisitsPage::_save()
{
    QPointer<VisitsPage> alive(this);
    if (const std::optional<QString> refusal = state_.saveRefusal()) {
        co_await widgets::showMessage(this, L::t(QStringLiteral("warn")), L::t(*refusal));
        co_return;
    }
    if (state_.saving)
        co_return;
    // No await lies between the test of saving and this line, so a second tap cannot start another
    // save in between.
    state_.saving = true;
    refresh();
    // The form can change while the save is awaited. The copy keeps the customer this visit was
    // saved for.
    const Picked customer = *state_.customer;
    Attempt::Steps steps;
    steps.settle = [this](const Attempt &done) {
        if (done.lost)
            state_.saving = false;
    };
    steps.showsFailure = false;
    // The visit is saved or queued; a closed screen has nothing more to show.
    const Attempted<std::optional<SaveResponse>> saved =
        co_await Attempt::on(this, Data::saveVisit(state_.payload(), state_.descr()), steps);
    if (!saved.shown)
        co_return;
    const std::optional<SaveResponse> &answer = saved.value;
    if (saved.failure) {
        // Attempt was told not to show the failure, so it is told here. The form keeps its entries
        // for another try.
        co_await Attempt::tell(this, saved);
    } else if (answer && answer->ok()) {
        // Neither of these is awaited, so they hold up neither the closing of the screen nor the
        // next load.
        Crash::run(OrvaneStore::addVisit(), QStringLiteral("Visits.tally"));
        Crash::run(OrvaneStore::touch(customer, QStringLiteral("visit")), QStringLiteral("Visits.recent"));
        if (state_.quick) {
            const char *done = answer->queued() ? "oh.savedLocal" : "oh.visitSaved";
            widgets::pop(this, L::t(QString::fromLatin1(done)));
            co_return;
        }
        if (answer->queued())
            co_await widgets::showMessage(this, L::t(QStringLiteral("done")),
                                          service_ui::messageOr(answer->message(), "vis.savedQueued"));
        if (!alive)
            co_return;
        _resetForm();
        // saving is still true during this load, so the save button stays disabled until the load
        // has ended.
        co_await _load();
    } else {
        const std::optional<QString> message = answer ? answer->message() : std::nullopt;
        co_await widgets::showMessage(this, L::t(QStringLiteral("error")),
                                      service_ui::messageOr(message, "vis.saveFail"));
    }
    if (!alive)
        co_return;
    state_.saving = false;
    refresh();
}

void VisitsPage::_toggleForm()
{
    state_.toggleForm();
    refresh();
}

void VisitsPage::_resetForm()
{
    state_.resetForm();
    refresh();
}

void VisitsPage::openMap(int row)
{
    if (row < 0 || row >= state_.rows.size())
        return;
    // A browser that cannot be started leaves the log as it is.
    Launch::openUrl(VisitsPageState::mapLink(state_.rows[row].location().value_or(QString())));
}
