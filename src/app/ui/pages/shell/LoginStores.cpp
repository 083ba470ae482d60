// The login page's companies and its connection to the server.
#include "ui/pages/shell/LoginPage.h"

#include "core/L.h"
#include "data/Creds.h"
#include "data/LocalStore.h"
#include "data/Settings.h"
#include "net/Api.h"
#include "net/NetFault.h"
#include "ui/BoxRorod.h"
#include "ui/ErrorText.h"
#include "ui/widgets.h"

#include <QPointer>

namespace {

// The company offered first on a device that never signed in (a demo's preferences name it).
const QString presetStoreKey = QStringLiteral("PresetStore");

}

// Loads may overlap (a link change, the reload button, a mode switch, a saved
// address): each is numbered, and only the newest one applies what it got.
QCoro::Task<> LoginPage::loadStores()
{
    QPointer<LoginPage> self(this);
    const quint64 generation = ++state_.loadGeneration;
    state_.loading = true;
    state_.message.reset();
    refresh();
    const std::optional<SavedCred> saved = co_await Creds::load();
    QList<StoreItem> stores;
    std::exception_ptr error;
    try {
        stores = co_await Api::getStores(saved ? limits.storesSaved : limits.storesFirst);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || generation != state_.loadGeneration)
        co_return;
    if (error) {
        setNet(false);
        co_await serverDown(error, generation);
    } else {
        applyStores(stores, saved);
    }
    if (self && generation == state_.loadGeneration) {
        state_.loading = false;
        refresh();
    }
}

void LoginPage::applyStores(const QList<StoreItem> &stores, const std::optional<SavedCred> &saved)
{
    setNet(true);
    state_.allStores = stores;
    bindStores();
    if (saved)
        selectStore(saved->slug);
    else if (const QString preset = Settings::str(presetStoreKey); !preset.isEmpty())
        selectStore(preset);
    if (state_.allStores.isEmpty())
        state_.message = L::t("login.storesFail");
    refresh();
}

// Without the server the saved company is the only one offered, for the offline sign-in.
QCoro::Task<> LoginPage::serverDown(std::exception_ptr error, quint64 generation)
{
    QPointer<LoginPage> self(this);
    const std::optional<SavedCred> saved = co_await Creds::load();
    if (!self || generation != state_.loadGeneration)
        co_return;
    if (saved) {
        state_.showSavedOnly(StoreItem{saved->slug, saved->storeName});
        setMessage(L::t("login.serverDownSaved"));
    } else {
        setMessage(netMsg(error));
    }
}

QString LoginPage::netMsg(std::exception_ptr error) const
{
    try {
        std::rethrow_exception(error);
    } catch (const NetFault &fault) {
        return L::t(fault.isTimeout ? "login.timeout" : "login.unreachable");
    } catch (...) {
        return L::t("login.connectFail") + ErrorText::of(error);
    }
}

void LoginPage::bindStores() { state_.bindStores(search_->text()); }

void LoginPage::selectStore(const QString &slug)
{
    int index = state_.shownIndexOf(slug);
    if (index < 0 && state_.listHas(slug)) {
        search_->setText(QString());
        bindStores();
        index = state_.shownIndexOf(slug);
    }
    if (index >= 0)
        state_.selected = index;
}

QCoro::Task<> LoginPage::pickStore()
{
    QPointer<LoginPage> self(this);
    if (state_.shownStores.isEmpty())
        co_return;
    QStringList names;
    for (const StoreItem &store : state_.shownStores)
        names << store.name;
    const std::optional<QString> choice = co_await widgets::chooseOne(this, L::t("login.storePick"), names);
    if (!self || !choice)
        co_return;
    state_.pickByName(*choice);
    // Asked for a company, the user just chose one.
    if (state_.message == L::t("login.needStore"))
        state_.message.reset();
    refresh();
}

QCoro::Task<> LoginPage::switchMode(QString mode)
{
    QPointer<LoginPage> self(this);
    if (Api::mode() == mode) {
        refresh();
        co_return;
    }
    const bool allowed = co_await queueAllowsSwitch();
    if (!self || !allowed)
        co_return;
    Api::setMode(mode);
    state_.clearStores();
    url_->setText(Api::localUrl());
    setNet(std::nullopt);
    if (mode == u"cloud" || !Api::localUrl().isEmpty())
        co_await loadStores();
    else
        setMessage(L::t("login.localNeedUrl"));
}

QCoro::Task<> LoginPage::saveUrl()
{
    QPointer<LoginPage> self(this);
    const QString cleaned = Api::cleanUrl(url_->text());
    if (cleaned.isEmpty()) {
        setMessage(L::t("login.localNeedUrl"));
        co_return;
    }
    const QString stored = Api::localUrl();
    if (cleaned.compare(stored, Qt::CaseInsensitive) != 0) {
        // A first address is taken even while operations wait: they belong to no local server yet.
        if (!stored.isEmpty()) {
            const bool allowed = co_await queueAllowsSwitch();
            if (!self)
                co_return;
            if (!allowed) {
                url_->setText(stored);
                co_return;
            }
        }
        Api::setLocalUrl(cleaned);
    }
    Api::setMode(QStringLiteral("local"));
    state_.clearStores();
    url_->setText(Api::localUrl());
    refresh();
    co_await loadStores();
}

// Of every user and company on the device: they were all queued for the server in use.
QCoro::Task<qint64> LoginPage::pendingAll()
{
    const QList<ScopeCount> scopes = co_await LocalStore::pendingScopes();
    qint64 total = 0;
    for (const ScopeCount &scope : scopes)
        total += scope.cnt;
    co_return total;
}

// Unsent operations would be stranded on the other server, and a queue that
// cannot be read may hold some: either way the switch waits, and says why.
QCoro::Task<bool> LoginPage::queueAllowsSwitch()
{
    QPointer<LoginPage> self(this);
    qint64 waiting = 0;
    std::exception_ptr error;
    try {
        waiting = co_await pendingAll();
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return false;
    if (error) {
        const bool offered = co_await dataFault(error);
        if (!offered && self)
            setMessage(ErrorText::of(error));
        co_return false;
    }
    if (waiting > 0) {
        setMessage(L::f(QStringLiteral("login.switchBlocked"), {waiting}));
        co_return false;
    }
    co_return true;
}
