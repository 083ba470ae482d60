#pragma once

#include "data/SavedCred.h"
#include "net/LoginResponse.h"
#include "ui/RorodPage.h"
#include "ui/pages/shell/LoginState.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStringList>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>

class AlertBox;
class BoxRorod;
class Busy;
class CoatCard;
class ConnectivitySource;
class GlassButton;
class IcText;
class KitButton;
class LoginNetBadge;
class ModeButton;
class StoreBox;
class TextBlock;

// How long the login page gives the server to answer.
struct LoginLimits {
    std::chrono::milliseconds storesFirst{30000};
    // With a saved sign-in the offline road is ready, so the list is not waited for as long.
    std::chrono::milliseconds storesSaved{8000};
    std::chrono::milliseconds signIn{20000};
};

// The first page of the application and the end of every return to login:
// the company to sign in to, the user's credentials, the connection to the
// server (cloud or a local address) and the language; it signs in online,
// or offline from the last saved sign-in when the server cannot be reached.
class LoginPage : public RorodPage {
    Q_OBJECT
public:
    using Limits = LoginLimits;
    static inline Limits limits;
    // Ends the event loop with the code, so the program's ordered teardown runs.
    static inline std::function<void(int)> quit = &QCoreApplication::exit;

    LoginPage();
    ~LoginPage() override;

    static void resetForTest();

private:
    class SignInHold;

    QWidget *buildBody();
    QWidget *topRow();
    QWidget *signInCard();
    QWidget *connCard();
    QWidget *localPart();
    void retranslate();
    void refresh();
    void setMessage(const QString &text);

    QCoro::Task<> followLinks();
    void subscribeLinks();
    void onConnectivity(const QStringList &kinds);
    void setNet(std::optional<bool> online);
    void loadVersion();

    void applyStores(const QList<StoreItem> &stores, const std::optional<SavedCred> &saved);
    void bindStores();
    void selectStore(const QString &slug);
    QString netMsg(std::exception_ptr error) const;
    void toggleConn();

    QCoro::Task<> appearing();
    QCoro::Task<> loadStores();
    QCoro::Task<> serverDown(std::exception_ptr error, quint64 generation);
    QCoro::Task<> pickStore();
    QCoro::Task<> switchMode(QString mode);
    QCoro::Task<> saveUrl();
    QCoro::Task<qint64> pendingAll();
    QCoro::Task<bool> queueAllowsSwitch();
    QCoro::Task<> onLang();
    QCoro::Task<> onClose();

    void onLogin();
    QCoro::Task<> loginRun();
    QCoro::Task<> loginCore();
    QCoro::Task<> loginWithoutStores();
    struct SignInInput {
        StoreItem store;
        QString userName;
        QString password;
        QString secretKey;
    };
    static QCoro::Task<> acceptReply(QPointer<LoginPage> page, std::shared_ptr<bool> claimed,
                                     std::optional<LoginResponse> reply, SignInInput input);
    QCoro::Task<> afterLoginFault(std::exception_ptr error);
    QCoro::Task<> onOffline();
    QCoro::Task<bool> tryOffline(bool silent);
    QCoro::Task<bool> dataFault(std::exception_ptr error);
    // Whether this sign-in may set the session: false once another one has
    // (a late online answer after the offline sign-in opened the home page).
    static bool claim(const std::shared_ptr<bool> &claimed);
    static void clearPassword(QPointer<LoginPage> page);
    static void goMain(QPointer<LoginPage> page);

    LoginState state_;
    // Shared with the sign-ins still running: set while a sign-in owns the session.
    std::shared_ptr<bool> sessionClaimed_ = std::make_shared<bool>(false);
    std::unique_ptr<ConnectivitySource> links_;
    std::optional<QStringList> lastLinks_;

    LoginNetBadge *netBadge_ = nullptr;
    GlassButton *langBtn_ = nullptr;
    TextBlock *heading_ = nullptr;
    TextBlock *userCaption_ = nullptr;
    TextBlock *passCaption_ = nullptr;
    TextBlock *secretCaption_ = nullptr;
    BoxRorod *user_ = nullptr;
    BoxRorod *pass_ = nullptr;
    BoxRorod *secret_ = nullptr;
    AlertBox *alert_ = nullptr;
    KitButton *loginBtn_ = nullptr;
    KitButton *offlineBtn_ = nullptr;
    Busy *busy_ = nullptr;
    IcText *connTitle_ = nullptr;
    TextBlock *chevron_ = nullptr;
    QWidget *connBody_ = nullptr;
    TextBlock *storeCaption_ = nullptr;
    BoxRorod *search_ = nullptr;
    StoreBox *storeBox_ = nullptr;
    TextBlock *serverCaption_ = nullptr;
    ModeButton *cloudBtn_ = nullptr;
    ModeButton *localBtn_ = nullptr;
    QWidget *localPart_ = nullptr;
    TextBlock *urlCaption_ = nullptr;
    BoxRorod *url_ = nullptr;
    KitButton *saveUrlBtn_ = nullptr;
    IcText *localHint_ = nullptr;
    TextBlock *version_ = nullptr;
    KitButton *repairBtn_ = nullptr;
};
