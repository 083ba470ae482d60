/*
 * Plugs functions of some services into hooks of others, and runs the import of the earlier app's
 * data. The install steps hand over callables, so their work happens later, when a hook is called;
 * the import is awaited on the spot and ends by reading the settings again.
 */
#include "StartSteps.h"

#include "core/AppVersion.h"
#include "core/Crash.h"
#include "core/Errors.h"
#include "data/Data.h"
#include "data/Settings.h"
#include "migrate/MauiImport.h"
#include "net/Api.h"
#include "net/NetLog.h"
#include "sync/DocNote.h"
#include "sync/SyncService.h"
#include "sync/SyncTrace.h"
#include "ui/AccountPick.h"
#include "ui/pages/sales/AccountPickerPage.h"
#include "ui/PageStack.h"
#include "ui/widgets.h"

namespace {

// Parameters are taken by value so that they live in the coroutine's frame while the picker is
// awaited; the QPointer turns null if the context widget is destroyed meanwhile.
QCoro::Task<std::optional<Picked>> pickWithThePicker(QPointer<QWidget> context, AccountPick::Request request)
{
    const AccountPickerState::Args args{request.kind, request.tp, request.scope, request.title, request.showScopes};
    const std::optional<Picked> picked = co_await AccountPickerPage::pick(context, args);
    co_return picked;
}

}

void StartSteps::installHooks()
{
    Crash::netLogEntry = [](const QString &path, const QString &error) {
        NetLog::add(NetLogEntry(path, 0, true, error));
    };
    Api::capNotes = &DocNote::capPayload;
    Data::wentOffline = &SyncService::wentOffline;
    Data::pendingChanged = &SyncService::refreshPending;
}

void StartSteps::applyBuildNumber()
{
    try {
        Api::buildNumber = AppVersion::buildNumber();
    } catch (...) {
    }
}

void StartSteps::installNetLogBase()
{
    NetLog::base = [] { return Api::isLocalMode() ? QStringLiteral("local") : QStringLiteral("cloud"); };
}

void StartSteps::installAccountPicker() { AccountPick::install(&pickWithThePicker); }

void StartSteps::installMessageHook()
{
    SyncService::messageHook = [](const QString &title, const QString &text) {
        // Looked up for each message, because the hook is installed before the root exists and a
        // stored pointer could outlive its stack.
        if (PageStack *stack = widgets::appNav())
            Crash::run(widgets::showMessage(stack, title, text));
    };
}

QString StartSteps::importLine(const ImportReport &report)
{
    QString text = QStringLiteral("استيراد بيانات تطبيق MAUI: ") + report.source + " · prefs "
                   + QString::number(report.prefs.size()) + " · cred " + report.cred + " · "
                   + ImportReport::countsText(report.counts);
    if (report.error)
        text += QStringLiteral(" · خطأ: ") + *report.error;
    return text;
}

QCoro::Task<> StartSteps::importEarlierApp()
{
    const ImportReport report = co_await MauiImport::run();
    if (!report.alreadyDone) {
        SyncTrace::line(importLine(report));
        // The import hands this error back as text, so an exception is made from it for the log;
        // nothing is thrown and the start goes on.
        if (report.error)
            Crash::log(std::make_exception_ptr(StateError(*report.error)), QStringLiteral("MauiImport"));
    }
    co_await Settings::init();
}
