/*
 * Loads one service visit and sends the technician's actions on it, each as a coroutine working on
 * the shared state_. An action checks or asks first, goes through _runAction, and once accepted
 * leads to _load, which reads the visit again and rebuilds the rows. Three marks steer this:
 * loading joins overlapping loads, sending lets one action through at a time, and busy shows the
 * indicator. The page can be closed during an await, so a QPointer is tested before its members
 * are touched again.
 */
#include "ui/pages/service/SrvVisitPage.h"

#include "core/Crash.h"
#include "core/L.h"
#include "data/Data.h"
#include "net/OkResponse.h"
#include "print/SrvMedia.h"
#include "session/AppSession.h"
#include "ui/Attempt.h"
#include "ui/PageHeader.h"
#include "ui/pages/service/SrvSignPage.h"
#include "ui/pages/service/service_shell.h"
#include "ui/pages/service/service_ui.h"
#include "ui/safety_net.h"
#include "ui/widgets.h"

#include <QPointer>
#include <QTimer>

SrvVisitPage::SrvVisitPage(qint64 id, QString title, QWidget *parent) : RorodPage(parent), state_(id)
{
    setObjectName(QStringLiteral("srv.page"));
    setHeader(header(title));
    if (!safety_net::buildBody(this, [this] { return body(); }))
        return;
    refresh();
    // The first load starts from the event loop, after the constructor has returned.
    QTimer::singleShot(0, this, [this] { run(_load(), QStringLiteral("SrvVisit.load")); });
}

void SrvVisitPage::run(QCoro::Task<> work, const QString &label) { Crash::act(std::move(work), label); }

QCoro::Task<> SrvVisitPage::_load()
{
    // A load asked for while one runs is only noted, and the running loop then makes another pass.
    // Three requests during one read still cause a single extra pass.
    if (state_.loading) {
        state_.reloadAsked = true;
        co_return;
    }
    QPointer<SrvVisitPage> alive(this);
    state_.loading = true;
    bool again = true;
    while (again) {
        // Cleared before the read, not after it, so that a request arriving during the read still
        // counts.
        state_.reloadAsked = false;
        bool loaded = false;
        try {
            loaded = co_await _loadOnce();
        } catch (...) {
            // If the mark stayed up after an exception, later loads would only note their request
            // and return.
            if (alive)
                state_.loading = false;
            throw;
        }
        if (!alive)
            co_return;
        // A failed read ends the loop even when a reload was asked for, as its message has been
        // shown or the page is closing.
        again = loaded && state_.reloadAsked;
    }
    state_.loading = false;
}

QCoro::Task<bool> SrvVisitPage::_loadOnce()
{
    QPointer<SrvVisitPage> alive(this);
    state_.busy = true;
    refresh();
    Attempt::Steps steps;
    // This step is the one place in the method that lowers busy; the returns below rely on it.
    steps.settle = [this](const Attempt &) {
        state_.busy = false;
        refresh();
    };
    steps.title = L::t(QStringLiteral("warn"));
    // The screen may have been closed while the visit was read.
    const Attempted<std::optional<SrvVisitDataResp>> read =
        co_await Attempt::on(this, Data::srvVisit(state_.id), steps);
    if (!read.ok())
        co_return false;
    const std::optional<SrvVisitDataResp> &answer = read.value;
    // An answer without a visit leaves nothing to show, so the page closes once the message has
    // been read.
    if (!answer || !answer->visit()) {
        const std::optional<QString> message = answer ? answer->message() : std::nullopt;
        co_await widgets::showMessage(this, L::t(QStringLiteral("warn")),
                                      service_ui::messageOr(message, "svc.unexpected"));
        if (alive)
            widgets::pop(this);
        co_return false;
    }
    // The order matters: the rebuild reads the visit just taken, and refresh then sets the
    // controls the rebuild has made.
    state_.take(*answer);
    rebuildVisit();
    refresh();
    co_return true;
}

QCoro::Task<bool> SrvVisitPage::_runAction(Action action, JsonObjectPtr body, bool claimed)
{
    // A caller passing claimed has raised the mark itself, so testing it here would refuse that
    // caller's own action.
    if (!claimed) {
        if (state_.sending)
            co_return false;
        state_.sending = true;
    }
    QPointer<SrvVisitPage> alive(this);
    refresh();
    Attempt::Steps steps;
    // Only a lost attempt drops the mark here. Otherwise it stays up until the message below is
    // closed, so no other action starts behind that message.
    steps.settle = [this](const Attempt &done) {
        if (done.lost)
            state_.sending = false;
    };
    steps.showsFailure = false;
    // The screen may have been closed while the action was sent.
    const QString label = L::t(SrvVisitPageState::labelKey(action));
    const Attempted<std::optional<OkResponse>> sent =
        co_await Attempt::on(this, Data::srvAction(state_.id, qint64(action), body, label), steps);
    if (!sent.shown)
        co_return false;
    const std::optional<OkResponse> &answer = sent.value;
    bool accepted = false;
    if (sent.failure) {
        co_await Attempt::tell(this, sent);
    } else if (answer && answer->ok()) {
        accepted = true;
        // Offline the user is told that the action is queued; online an accepted action gets no
        // message.
        if (AppSession::offline())
            co_await widgets::showMessage(this, L::t(QStringLiteral("done")),
                                          service_ui::messageOr(answer->message(), "svc.queuedSave"));
    } else {
        const std::optional<QString> message = answer ? answer->message() : std::nullopt;
        co_await widgets::showMessage(this, L::t(QStringLiteral("error")),
                                      service_ui::messageOr(message, "svc.unexpected"));
    }
    if (!alive)
        co_return false;
    state_.sending = false;
    refresh();
    co_return accepted;
}

QCoro::Task<Geo::Fix> SrvVisitPage::_tryLoc()
{
    const std::optional<Geo::Fix> fix = co_await Geo::locate(std::chrono::seconds(locateSeconds));
    Geo::Fix taken;
    if (fix)
        taken = *fix;
    co_return taken;
}

// Busy covers only the wait for the fix, while sending is held on through _runAction, which lowers
// it at the end. The body is built after the wait because it needs the fix.
QCoro::Task<> SrvVisitPage::_locatedAction(Action action)
{
    if (state_.sending)
        co_return;
    QPointer<SrvVisitPage> alive(this);
    state_.sending = true;
    state_.busy = true;
    refresh();
    const Geo::Fix fix = co_await _tryLoc();
    if (!alive)
        co_return;
    state_.busy = false;
    refresh();
    const JsonObjectPtr body = action == Action::start ? state_.startBody(fix) : state_.finishBody(fix);
    const bool accepted = co_await _runAction(action, body, true);
    if (accepted && alive)
        co_await _load();
}

QCoro::Task<> SrvVisitPage::_sendThenLoad(Action action, JsonObjectPtr body)
{
    QPointer<SrvVisitPage> alive(this);
    const bool accepted = co_await _runAction(action, body);
    if (accepted && alive)
        co_await _load();
}

QCoro::Task<> SrvVisitPage::_start() { return _locatedAction(Action::start); }

QCoro::Task<> SrvVisitPage::_saveSteps() { return _sendThenLoad(Action::steps, state_.stepsBody()); }

QCoro::Task<> SrvVisitPage::_addPart()
{
    QPointer<SrvVisitPage> alive(this);
    if (const std::optional<QString> refusal = state_.partRefusal()) {
        co_await widgets::showMessage(this, L::t(QStringLiteral("warn")), L::t(*refusal));
        co_return;
    }
    const bool accepted = co_await _runAction(Action::addPart, state_.partBody());
    // The form is emptied only for an accepted part, so after a refusal or failure the typed
    // values are still there to correct. The state is cleared first because refresh copies it into
    // the fields.
    if (!accepted || !alive)
        co_return;
    state_.partCode.clear();
    state_.partQty.clear();
    state_.partPrice.clear();
    state_.chargeable = false;
    refresh();
    co_await _load();
}

QCoro::Task<> SrvVisitPage::_deletePart(qint64 vpId)
{
    QPointer<SrvVisitPage> alive(this);
    const bool yes = co_await widgets::ask(this, L::t(QStringLiteral("warn")), L::t(QStringLiteral("srv.partDel")));
    if (!yes || !alive)
        co_return;
    co_await _sendThenLoad(Action::deletePart, state_.deletePartBody(vpId));
}

// There is no camera to open here: the user is told so and then led to the file choice.
QCoro::Task<> SrvVisitPage::_camera()
{
    QPointer<SrvVisitPage> alive(this);
    co_await widgets::showMessage(this, QString(), L::t(QStringLiteral("win.noCamera")));
    if (alive)
        co_await _gallery();
}

QCoro::Task<> SrvVisitPage::_gallery()
{
    QPointer<SrvVisitPage> alive(this);
    const std::optional<FileChoice::Picked> picked =
        co_await service_shell::orShown(this, _pick(), L::t(QStringLiteral("error")));
    if (alive)
        co_await _upload(picked);
}

QCoro::Task<std::optional<FileChoice::Picked>> SrvVisitPage::_pick()
{
    return FileChoice::openImage(this, L::t(QStringLiteral("srv.photos")));
}

QCoro::Task<> SrvVisitPage::_upload(std::optional<FileChoice::Picked> picked)
{
    // With no file chosen the method ends without a message.
    if (!picked)
        co_return;
    QPointer<SrvVisitPage> alive(this);
    state_.busy = true;
    refresh();
    const QByteArray jpeg = co_await SrvMedia::compressPhoto(picked->bytes);
    if (!alive)
        co_return;
    state_.busy = false;
    refresh();
    co_await _sendThenLoad(Action::photo, state_.photoBody(jpeg, picked->name));
}

QCoro::Task<> SrvVisitPage::_sign()
{
    QPointer<SrvVisitPage> alive(this);
    const QString contact = state_.visit ? state_.visit->contact().value_or(QString()) : QString();
    const QVariant signature = co_await widgets::push(this, new SrvSignPage(contact));
    // Leaving the signing page without saving gives no value, which becomes an empty list and
    // fails the test for two entries. A saved one holds the picture, then the name.
    const QStringList pair = signature.toStringList();
    if (!alive || pair.size() != 2)
        co_return;
    co_await _sendThenLoad(Action::sign, state_.signBody(pair[0], pair[1]));
}

QCoro::Task<> SrvVisitPage::_finish()
{
    QPointer<SrvVisitPage> alive(this);
    if (const std::optional<QString> refusal = state_.finishRefusal()) {
        co_await widgets::showMessage(this, L::t(QStringLiteral("warn")), L::t(*refusal));
        co_return;
    }
    // Results count from 1 and the names from 0, so result 3 takes the name at index 2. An index
    // out of range gives an empty name.
    const QVariantList resultName{SrvVisitPageState::resultNames().value(state_.result() - 1)};
    const QString question = L::f(QStringLiteral("srv.confirmFinish"), resultName);
    const bool yes = co_await widgets::ask(this, L::t(QStringLiteral("srv.finish")), question);
    if (!yes || !alive)
        co_return;
    // The location is sought only after the user has agreed, so a cancelled finish costs no wait.
    co_await _locatedAction(Action::finish);
}
