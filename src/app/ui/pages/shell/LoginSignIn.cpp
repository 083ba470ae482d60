// The login page's online and offline sign-in.
#include "ui/pages/shell/LoginPage.h"

#include "core/Crash.h"
#include "core/FileError.h"
#include "core/L.h"
#include "core/RaisedAs.h"
#include "data/Creds.h"
#include "data/LocalStore.h"
#include "data/SqliteError.h"
#include "data/StorageFault.h"
#include "net/Api.h"
#include "net/NetFault.h"
#include "session/AppSession.h"
#include "sync/SyncService.h"
#include "ui/BoxRorod.h"
#include "ui/DataRepairDialog.h"
#include "ui/ErrorText.h"
#include "ui/PageStack.h"
#include "ui/pages/shell/MainPage.h"
#include "ui/widgets.h"

#include <QLineEdit>
#include <QPointer>

namespace {

// Storage that refuses for now, not damage: a full disk, a folder that cannot be written, a file in use.
bool storageRefused(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const FileError &) {
        return true;
    } catch (...) {
    }
    return StorageFault::refuses(StorageFault::causeOf(error));
}

}

// Keeps the page busy while one sign-in runs, however it ends.
class LoginPage::SignInHold {
public:
    explicit SignInHold(LoginPage *page) : page_(page)
    {
        ++page->state_.signingIn;
        page->refresh();
    }
    ~SignInHold()
    {
        if (!page_)
            return;
        --page_->state_.signingIn;
        page_->refresh();
    }
    SignInHold(const SignInHold &) = delete;
    SignInHold &operator=(const SignInHold &) = delete;

private:
    QPointer<LoginPage> page_;
};

// The button and Enter in the password or secret key field: a second press while one runs does nothing.
void LoginPage::onLogin()
{
    if (state_.loginGuard)
        return;
    state_.loginGuard = true;
    Crash::act(loginRun(), QStringLiteral("LoginPage.signIn"));
}

QCoro::Task<> LoginPage::loginRun()
{
    QPointer<LoginPage> self(this);
    std::exception_ptr error;
    try {
        co_await loginCore();
    } catch (...) {
        error = std::current_exception();
    }
    if (self)
        state_.loginGuard = false;
    if (error)
        std::rethrow_exception(error);
}

QCoro::Task<> LoginPage::loginCore()
{
    QPointer<LoginPage> self(this);
    const QString userName = user_->text().trimmed();
    if (userName.isEmpty()) {
        setMessage(L::t("login.needUser"));
        co_return;
    }
    if (state_.allStores.isEmpty()) {
        co_await loginWithoutStores();
        co_return;
    }
    const std::optional<StoreItem> store = state_.selectedStore();
    if (!store) {
        state_.connOpen = true;
        setMessage(L::t("login.needStore"));
        co_return;
    }
    SignInHold hold(this);
    state_.message.reset();
    refresh();
    const SignInInput input{*store, userName, pass_->text(), secret_->text().trimmed()};
    const std::shared_ptr<bool> claimed = sessionClaimed_;
    std::optional<LoginResponse> reply;
    std::exception_ptr error;
    try {
        reply = co_await Api::login(input.store.slug, input.userName, input.password, input.secretKey, limits.signIn);
        co_await acceptReply(self, claimed, reply, input);
    } catch (...) {
        error = std::current_exception();
    }
    // A page gone meanwhile has no one left to tell, and no fields to sign in offline with.
    if (error && self)
        co_await afterLoginFault(error);
}

// No company list came from the server: the saved sign-in is the only road.
QCoro::Task<> LoginPage::loginWithoutStores()
{
    QPointer<LoginPage> self(this);
    SignInHold hold(this);
    bool signedIn = false;
    std::exception_ptr error;
    try {
        signedIn = co_await tryOffline(false);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || signedIn)
        co_return;
    if (error) {
        const bool offered = co_await dataFault(error);
        if (!offered && self)
            setMessage(L::t("login.offlineFail") + ErrorText::of(error));
        co_return;
    }
    const std::optional<SavedCred> saved = co_await Creds::load();
    if (!saved && self)
        setMessage(L::t("login.storesFail2"));
}

// Runs on when the page has gone meanwhile: the session, the saved sign-in and the snapshot
// are the device's, not the page's. Only an answer that comes after another sign-in took the
// session is dropped.
QCoro::Task<> LoginPage::acceptReply(QPointer<LoginPage> page, std::shared_ptr<bool> claimed,
                                     std::optional<LoginResponse> reply, SignInInput input)
{
    if (!reply || !reply->ok()) {
        const std::optional<QString> refusal = reply ? reply->message() : std::nullopt;
        if (page)
            page->setMessage(refusal && !refusal->trimmed().isEmpty() ? *refusal : L::t("login.fail"));
        co_return;
    }
    if (!claim(claimed))
        co_return;
    AppSession::signIn(*reply, input.store.slug, input.userName, false);
    if (reply->user().isSupport()) {
        // A support user signs in on the company's device: the company's own saved sign-in stays.
        clearPassword(page);
        goMain(page);
        co_return;
    }
    const SavedCred cred{input.store.slug, input.store.name, input.userName, input.password, input.secretKey};
    const QString snapshotKey = AppSession::snapshotKeyOf(AppSession::scopeOf(input.store.slug, input.userName));
    const JsonValue snapshot(reply->toJson());
    std::exception_ptr error;
    try {
        co_await Creds::save(cred);
        co_await LocalStore::set(snapshotKey, snapshot);
    } catch (...) {
        error = std::current_exception();
    }
    // The server took the sign-in: storage that refuses for now (a full disk among them) only
    // costs the offline copy of it, and the user is told so once signed in.
    const bool keptOnline = error && storageRefused(error);
    if (error && !keptOnline) {
        // The session stays set; the next sign-in sets it again.
        *claimed = false;
        std::rethrow_exception(error);
    }
    SyncService::afterOnlineLogin();
    clearPassword(page);
    goMain(page);
    if (keptOnline)
        co_await widgets::showMessage(widgets::appNav(), L::t("warn"), ErrorText::of(error));
}

QCoro::Task<> LoginPage::afterLoginFault(std::exception_ptr error)
{
    QPointer<LoginPage> self(this);
    if (raisedAs<NetFault>(error)) {
        const bool signedIn = co_await tryOffline(true);
        if (signedIn || !self)
            co_return;
    }
    const bool offered = co_await dataFault(error);
    if (!offered && self)
        setMessage(netMsg(error));
}

QCoro::Task<> LoginPage::onOffline()
{
    QPointer<LoginPage> self(this);
    SignInHold hold(this);
    state_.message.reset();
    refresh();
    std::exception_ptr error;
    try {
        co_await tryOffline(false);
    } catch (...) {
        error = std::current_exception();
    }
    if (!error || !self)
        co_return;
    const bool offered = co_await dataFault(error);
    if (!offered && self)
        setMessage(L::t("login.offlineFail") + ErrorText::of(error));
}

// Always the saved company as the saved user; the company shown and the secret key play no part.
QCoro::Task<bool> LoginPage::tryOffline(bool silent)
{
    QPointer<LoginPage> self(this);
    const std::shared_ptr<bool> claimed = sessionClaimed_;
    const QString typedUser = user_->text().trimmed().toLower();
    const QString typedPassword = pass_->text();
    const auto refuse = [&](const char *key) {
        if (self)
            setMessage(L::t(key));
    };
    const std::optional<SavedCred> saved = co_await Creds::load();
    if (!saved) {
        if (!silent)
            refuse("login.noSavedSession");
        co_return false;
    }
    if (typedUser != saved->userName.toLower() || typedPassword != saved->password) {
        if (!silent)
            refuse("login.credsMismatch");
        co_return false;
    }
    const QString scope = AppSession::scopeOf(saved->slug, saved->userName);
    const JsonObjectPtr snapshot = co_await LocalStore::getMap(AppSession::snapshotKeyOf(scope));
    const LoginResponse answer{Js(snapshot)};
    if (!snapshot || !answer.ok()) {
        if (!silent)
            refuse("login.noSavedData");
        co_return false;
    }
    if (answer.user().workMode() == 1) {
        refuse("login.onlineOnly");
        co_return false;
    }
    if (!claim(claimed))
        co_return true;
    AppSession::signIn(answer, saved->slug, saved->userName, true);
    co_await SyncService::refreshPending();
    SyncService::afterOfflineLogin();
    clearPassword(self);
    goMain(self);
    co_return true;
}

QCoro::Task<bool> LoginPage::dataFault(std::exception_ptr error)
{
    QPointer<LoginPage> self(this);
    if (!self || !SqliteError::is(error))
        co_return false;
    setMessage(ErrorText::of(error));
    if (!StorageFault::refuses(StorageFault::causeOf(error)))
        co_await data_repair_dialog::showDataRepair(this, error);
    co_return true;
}

bool LoginPage::claim(const std::shared_ptr<bool> &claimed)
{
    if (*claimed)
        return false;
    *claimed = true;
    return true;
}

void LoginPage::clearPassword(QPointer<LoginPage> page)
{
    if (page)
        page->pass_->line()->clear();
}

void LoginPage::goMain(QPointer<LoginPage> page)
{
    PageStack *stack = page ? PageStack::of(page) : nullptr;
    if (stack)
        stack->resetTo(new MainPage);
}
