/*
 * Runs a storage check or a fresh start from within a dialog and shows the outcome in place. The
 * coroutines check() and fresh() only change state_ and then call refresh(), which derives the
 * texts, the visible boxes and the enabled buttons from it. While state_.busy is set, the buttons
 * are disabled and reject() is ignored. Both coroutines hold a QPointer to the dialog and test it
 * after each wait, because the dialog may be deleted while they are suspended.
 */
#include "ui/DataRepairDialog.h"

#include "core/Crash.h"
#include "core/L.h"
#include "data/DataRepair.h"
#include "data/StorageFault.h"
#include "session/AppSession.h"
#include "sync/SyncService.h"
#include "ui/Attempt.h"
#include "ui/Busy.h"
#include "ui/DetailsBox.h"
#include "ui/SoftButton.h"
#include "ui/widgets.h"
#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"
#include "ui_kit/TextBlock.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

// A rounded box on a soft colour holding one text.
class NoteBox : public QWidget {
public:
    // The colours are kept as functions and called when needed, so the repaint on a theme change
    // picks up the new ones.
    NoteBox(const QString &id, ColorRole fill, ColorRole ink, QWidget *parent) : QWidget(parent), fill_(std::move(fill))
    {
        setObjectName(id);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(12, 10, 12, 10);
        text_ = new TextBlock(QString(), [ink] { return T::reg(14, ink()); }, this);
        column->addWidget(text_);
        QelTheme::follow(this, [this] { update(); });
    }
    TextBlock *text() const { return text_; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(CardShape{10}.path(rect()), fill_());
    }

private:
    ColorRole fill_;
    TextBlock *text_;
};

}

DataRepairDialog::DataRepairDialog(QWidget *context, std::exception_ptr cause)
    : KitDialog(context, Head{.title = L::t("rep.title"), .icon = Sym::handyman})
{
    setObjectName(QStringLiteral("repair.dialog"));
    // With a null cause both fields stay unset, and the cause line and the details start hidden.
    if (cause) {
        state_.detail = Crash::describe(cause);
        state_.cause = StorageFault::text(StorageFault::causeOf(cause));
    }
    setBody(makeBody(), 420);

    check_ = new SoftButton(L::t("rep.check"), QStringLiteral("repair.check"), this);
    connect(check_, &QAbstractButton::clicked, this, [this] { Crash::run(check()); });
    addAction(check_);
    fresh_ = new SoftButton(L::t("rep.fresh"), QStringLiteral("repair.fresh"), SoftButton::Look{.danger = true}, this);
    connect(fresh_, &QAbstractButton::clicked, this, [this] { Crash::run(fresh()); });
    addAction(fresh_);
    close_ = new SoftButton(L::t("close"), QStringLiteral("repair.close"), this);
    // Although the base member is named here, the call is virtual and lands in the override below,
    // so the button obeys the busy test as well.
    connect(close_, &QAbstractButton::clicked, this, &KitDialog::reject);
    addAction(close_);
    // Must come last: refresh() dereferences the widgets of the body and all three buttons.
    refresh();
}

QWidget *DataRepairDialog::makeBody()
{
    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    cause_ = new TextBlock(QString(), [] { return T::semi(C::danger(), 14); }, body);
    cause_->setObjectName(QStringLiteral("repair.cause"));
    column->addWidget(cause_);
    column->addWidget(new TextBlock(L::t("rep.intro"), [] { return T::reg(14.5); }, body));
    column->addWidget(new TextBlock(L::t("rep.safe"), [] { return T::reg(13.5, C::muted()); }, body));
    auto *ok = new NoteBox(QStringLiteral("repair.ok"), &C::successSoft, &C::success, body);
    okBox_ = ok;
    okText_ = ok->text();
    column->addWidget(okBox_);
    auto *bad = new NoteBox(QStringLiteral("repair.bad"), &C::dangerSoft, &C::danger, body);
    bad->text()->setText(L::t("rep.bad"));
    badBox_ = bad;
    column->addWidget(badBox_);
    details_ = new DetailsBox(QStringLiteral("repair.details"), L::t("more.details"), QString(), body);
    column->addWidget(details_);
    busy_ = new Busy(28, body);
    column->addWidget(busy_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return body;
}

// Shows the state in place: the boxes and actions it calls for, all of them
// disabled while work runs.
void DataRepairDialog::refresh()
{
    cause_->setVisible(state_.cause.has_value());
    cause_->setText(state_.cause.value_or(QString()));
    // An unset ok equals neither true nor false, so before the first check neither this box nor
    // the damage box is shown.
    okBox_->setVisible(state_.ok == true);
    okText_->setText(state_.message.value_or(L::t("rep.ok")));
    badBox_->setVisible(state_.ok == false);
    const bool hasDetail = state_.detail && !state_.detail->isEmpty();
    details_->setVisible(hasDetail);
    details_->setText(state_.detail.value_or(QString()));
    busy_->setVisible(state_.busy);
    check_->setVisible(state_.offersCheck());
    fresh_->setVisible(state_.offersFresh());
    for (QAbstractButton *action : {check_, fresh_, close_})
        action->setEnabled(!state_.busy);
    // The call from the constructor comes before the dialog is shown, so the fitting is left out
    // there. Later calls can show or hide boxes, and the body has to be fitted to them again.
    if (isVisible())
        fitBody();
}

void DataRepairDialog::reject()
{
    if (!state_.busy)
        KitDialog::reject();
}

QCoro::Task<> DataRepairDialog::check()
{
    // The dialog may be closed, and gone, by the time the check ends.
    QPointer<DataRepairDialog> self(this);
    state_.busy = true;
    refresh();
    // An error comes back in checked.failure instead of leaving this coroutine, so busy is cleared
    // on both paths and the buttons come back.
    const Attempted<std::pair<bool, QString>> checked = co_await Attempt::of(DataRepair::check());
    if (!self)
        co_return;
    state_.busy = false;
    if (checked.failure) {
        // Not damage: the cause is named and the check stays offered, to try again once it is gone.
        state_.ok.reset();
        // With ok unset above, a "false" from an earlier check no longer keeps the damage box and
        // the fresh start on show.
        state_.cause = StorageFault::text(StorageFault::causeOf(checked.failure));
        state_.detail = Crash::describe(checked.failure);
    } else {
        // True hides the check and the fresh start and leaves only the close button. False shows
        // the damage box and offers both actions.
        state_.ok = checked.value.first;
        if (!checked.value.first)
            state_.detail = checked.value.second;
    }
    refresh();
}

// Static, so it uses nothing of the dialog and can finish its work after the dialog has gone. An
// exception from the first step skips the refreshes and reaches fresh() through Attempt::of.
QCoro::Task<DataRepairDialog::Fresh> DataRepairDialog::startFresh()
{
    const FreshResult result = co_await DataRepair::startFresh();
    const bool online = AppSession::hasSession() && !AppSession::offline();
    // Started but not awaited, so the outcome is reported without waiting for the cache. It is
    // skipped without a session or when offline, and the same flag later picks the first line of
    // the outcome.
    if (online)
        Crash::run(SyncService::refreshCache(true), QStringLiteral("RefreshCache(repair)"));
    co_await SyncService::refreshPending();
    const Fresh fresh{result, online};
    co_return fresh;
}

QCoro::Task<> DataRepairDialog::fresh()
{
    QPointer<DataRepairDialog> self(this);
    // Read before the question, because the question tells the user what would be carried over and
    // what would be lost.
    const std::pair<std::optional<qint64>, std::optional<qint64>> waiting = co_await DataRepair::waiting();
    if (!self)
        co_return;
    const QString question = DataRepairState::question(waiting.first, waiting.second).join(u'\n');
    const bool confirmed = co_await widgets::ask(this, L::t("rep.fresh"), question, L::t("rep.fresh"), L::t("cancel"));
    // Agreeing is not enough: the dialog may have gone while the question was open.
    if (!confirmed || !self)
        co_return;
    state_.busy = true;
    refresh();
    const Attempted<Fresh> done = co_await Attempt::of(startFresh());
    if (!self)
        co_return;
    state_.busy = false;
    if (done.failure) {
        // ok is left as it was. The fresh start is offered only while ok is false, so the damage
        // box and the button remain for another attempt.
        state_.detail = Crash::describe(done.failure);
    } else {
        state_.ok = true;
        // The detail described the trouble that the fresh start has replaced, so it must not stay
        // under the success box.
        state_.detail.reset();
        state_.message = DataRepairState::outcome(done.value.result, done.value.online).join(u'\n');
    }
    refresh();
}

namespace data_repair_dialog {

QCoro::Task<> showDataRepair(QPointer<QWidget> context, std::exception_ptr cause)
{
    auto *dialog = new DataRepairDialog(context, cause);
    // Taken before opening. The copy shares the outcome and not the dialog, so the wait below
    // stays valid even if the dialog is deleted on closing.
    const Closing closing = dialog->closing();
    dialog->open();
    co_await Closing::wait(closing);
}

}
