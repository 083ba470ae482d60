/*
 * Builds the sign-in page and runs its start, language and close steps. The constructor ends the
 * session, builds the widgets and fills them; from then on handlers change state_ and call
 * refresh(), which copies it onto the widgets. Steps that wait are coroutines started through
 * Crash::run() or Crash::act(), and several hold a QPointer to notice that the page was deleted
 * while they waited. Link changes arrive in onConnectivity(), which starts loading the stores or
 * marks the page offline.
 */
#include "ui/pages/shell/LoginPage.h"

#include "core/AppVersion.h"
#include "core/Crash.h"
#include "core/L.h"
#include "data/Creds.h"
#include "net/Api.h"
#include "net/NetState.h"
#include "session/AppSession.h"
#include "session/UpdateService.h"
#include "sync/ConnectivitySource.h"
#include "sync/SyncService.h"
#include "ui/AlertBox.h"
#include "ui/BlueButton.h"
#include "ui/BoxRorod.h"
#include "ui/Busy.h"
#include "ui/Caption.h"
#include "ui/DataRepairDialog.h"
#include "ui/FirstFrame.h"
#include "ui/GlassButton.h"
#include "ui/GlassIcon.h"
#include "ui/IcText.h"
#include "ui/LineButton.h"
#include "ui/ModeButton.h"
#include "ui/Narrow.h"
#include "ui/PrimaryButton.h"
#include "ui/RorodCard.h"
#include "ui/SoftButton.h"
#include "ui/widgets.h"
#include "ui/pages/shell/LoginBackdrop.h"
#include "ui/pages/shell/LoginNetBadge.h"
#include "ui/pages/shell/LogoBox.h"
#include "ui/pages/shell/RepairButton.h"
#include "ui/pages/shell/StoreBox.h"
#include "ui/safety_net.h"
#include "ui_kit/C.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"

#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QSysInfo>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString place = QStringLiteral("LoginPage");
// Any address of a server on a company network, as the hint under the field shows it too.
const QString exampleAddress = QStringLiteral("http://192.168.1.10:8080");

// The language choices in the order offered, each in its own words.
struct Language {
    const char *code;
    QString name;
};

// The order matters beyond the display: onLang() maps a chosen name back to its code by position,
// and ownNameOf() falls back to the first entry.
const QList<Language> &languages()
{
    static const QList<Language> all{{"ar", QStringLiteral("العربية")},
                                     {"en", QStringLiteral("English")},
                                     {"fr", QStringLiteral("Français")}};
    return all;
}

QString ownNameOf(const QString &code)
{
    for (const Language &language : languages())
        if (code == QLatin1String(language.code))
            return language.name;
    // A code that is not in the list is shown under the first language's name; the language in use
    // is not changed by this.
    return languages().first().name;
}

TextBlock *caption(QWidget *parent)
{
    return new TextBlock({}, [] { return T::semi(C::sub(), 13); }, parent);
}

// Returns a layout without an owner: the caller must set it on a widget or add it to another
// layout, and only then do the items get their parent.
QHBoxLayout *row(std::initializer_list<QWidget *> items, int spacing = 10)
{
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    for (QWidget *item : items)
        line->addWidget(item);
    return line;
}

}

LoginPage::LoginPage()
{
    setObjectName(QStringLiteral("login"));
    setRaw(true);
    // Opening this page ends the current session before any widget is built.
    AppSession::signOut();
    // If the body could not be built, the widget members cannot be relied on, so the constructor
    // stops before anything below touches them.
    if (!safety_net::buildBody(this, [this] { return buildBody(); }))
        return;
    url_->setText(Api::localUrl());
    retranslate();
    // Fills only state_.version; the refresh() that follows puts it on the page, so the order
    // matters.
    loadVersion();
    refresh();
    // A language change also needs refresh(), because the connection title is set there and not in
    // retranslate().
    connect(L::changed(), &LangNotifier::changed, this, [this] {
        retranslate();
        refresh();
    });
    // Starts from the event loop once the constructor has returned; with the page as context, the
    // call is dropped if the page is deleted before that.
    QTimer::singleShot(0, this, [this] { Crash::run(appearing(), place); });
    // Can be called directly, because followLinks() itself waits for the first frame before it
    // does any work.
    Crash::run(followLinks(), place);
}

LoginPage::~LoginPage() = default;

// Puts back what a test may have replaced: the default limits and the real application exit that
// onClose() calls.
void LoginPage::resetForTest()
{
    limits = Limits{};
    quit = &QCoreApplication::exit;
}

QWidget *LoginPage::buildBody()
{
    auto *backdrop = new LoginBackdrop;
    auto *scroll = new QScrollArea(backdrop);
    scroll->setObjectName(QStringLiteral("login.scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAutoFillBackground(false);
    // The scroll area and its viewport each paint their own background, so both have to be
    // switched off for the backdrop to show.
    scroll->viewport()->setAutoFillBackground(false);

    auto *column = new QWidget;
    auto *items = new QVBoxLayout(column);
    items->setContentsMargins(16, 16, 16, 24);
    items->setSpacing(14);
    items->addWidget(topRow());
    items->addSpacing(6);
    items->addWidget(signInCard());
    items->addWidget(connCard());
    version_ = new TextBlock({}, [] { return T::reg(11, C::muted()); });
    version_->setObjectName(QStringLiteral("login.ver"));
    version_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    items->addWidget(version_);
    repairBtn_ = new RepairButton({}, QStringLiteral("login.repair"));
    // No cause is passed, since here the user asks for the repair and no error has led to it.
    connect(repairBtn_, &QAbstractButton::clicked, this,
            [this] { Crash::act(data_repair_dialog::showDataRepair(this, nullptr), place); });
    items->addWidget(repairBtn_);
    // The stretch takes the spare height, so on a tall window the items stay together at the top.
    items->addStretch(1);

    auto *narrow = new Narrow(column);
    // setWidget() turns on the background fill of the widget it takes, so switching that off has
    // to come after this call.
    scroll->setWidget(narrow);
    // The band behind shows through the scrolled column.
    narrow->setAutoFillBackground(false);
    auto *fill = new QVBoxLayout(backdrop);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(scroll);
    return backdrop;
}

QWidget *LoginPage::topRow()
{
    auto *top = new QWidget;
    netBadge_ = new LoginNetBadge;
    langBtn_ = new GlassButton({}, QStringLiteral("login.lang"));
    auto *closeBtn = new GlassIcon(QStringLiteral("✕"), QStringLiteral("login.close"));
    connect(langBtn_, &QAbstractButton::clicked, this, [this] { Crash::act(onLang(), place); });
    connect(closeBtn, &QAbstractButton::clicked, this, [this] { Crash::act(onClose(), place); });
    auto *line = row({new LogoBox});
    // The stretch between the logo and the rest pushes the badge and the two buttons to the
    // trailing end.
    line->addStretch(1);
    line->addWidget(netBadge_, 0, Qt::AlignVCenter);
    line->addWidget(langBtn_, 0, Qt::AlignVCenter);
    line->addWidget(closeBtn, 0, Qt::AlignVCenter);
    top->setLayout(line);
    return top;
}

QWidget *LoginPage::signInCard()
{
    auto *card = new RorodCard(RorodCard::Shape{.spacing = 18});
    QVBoxLayout *items = card->content();
    items->setSpacing(8);
    heading_ = new TextBlock({}, [] { return T::bold(19); });
    userCaption_ = caption(card);
    passCaption_ = caption(card);
    secretCaption_ = caption(card);
    user_ = new BoxRorod(QStringLiteral("login.user"), {});
    pass_ = new BoxRorod(QStringLiteral("login.pass"), {.obscure = true});
    secret_ = new BoxRorod(QStringLiteral("login.secret"), {.obscure = true});
    alert_ = new AlertBox;
    loginBtn_ = new PrimaryButton({}, QStringLiteral("login.btn"));
    offlineBtn_ = new LineButton({}, QStringLiteral("login.offline"));
    busy_ = new Busy(26);
    busy_->setObjectName(QStringLiteral("login.busy"));
    connect(loginBtn_, &QAbstractButton::clicked, this, &LoginPage::onLogin);
    // Submitting the password or the secret field signs in just as the button does; the user field
    // has no such connection.
    connect(pass_, &BoxRorod::submitted, this, &LoginPage::onLogin);
    connect(secret_, &BoxRorod::submitted, this, &LoginPage::onLogin);
    connect(offlineBtn_, &QAbstractButton::clicked, this, [this] { Crash::act(onOffline(), place); });

    items->addWidget(heading_);
    items->addSpacing(6);
    for (QWidget *item : {static_cast<QWidget *>(userCaption_), static_cast<QWidget *>(user_),
                          static_cast<QWidget *>(passCaption_), static_cast<QWidget *>(pass_),
                          static_cast<QWidget *>(secretCaption_), static_cast<QWidget *>(secret_)})
        items->addWidget(item);
    items->addSpacing(4);
    items->addWidget(alert_);
    items->addWidget(loginBtn_);
    items->addWidget(offlineBtn_);
    items->addWidget(busy_, 0, Qt::AlignHCenter);
    return card;
}

QWidget *LoginPage::connCard()
{
    auto *card = new RorodCard(RorodCard::Shape{.spacing = 14});
    QVBoxLayout *items = card->content();
    items->setSpacing(10);

    auto *head = new CoatCard({.id = QStringLiteral("login.conn"), .padding = QMargins(2, 4, 2, 4), .tappable = true,
                               .border = [] { return C::coat(); }, .borderWidth = 0, .radius = 10});
    connTitle_ = new IcText({}, IcText::Look{.style = [] { return T::semi(C::ink(), 14); }, .maxLines = 1, .ellipsis = true});
    chevron_ = new TextBlock({}, [] { return T::reg(14, C::sub()); });
    QHBoxLayout *headRow = row({connTitle_, chevron_}, 8);
    // The title takes all the spare width, which keeps the chevron at the trailing end and lets a
    // long title be shortened.
    headRow->setStretch(0, 1);
    head->content()->addLayout(headRow);
    connect(head, &CoatCard::tapped, this, &LoginPage::toggleConn);
    items->addWidget(head);

    connBody_ = new QWidget;
    auto *body = new QVBoxLayout(connBody_);
    body->setContentsMargins(0, 4, 0, 0);
    body->setSpacing(10);
    storeCaption_ = caption(connBody_);
    search_ = new BoxRorod(QStringLiteral("login.storeSearch"), {.icon = Sym::search});
    storeBox_ = new StoreBox({}, QStringLiteral("login.store"));
    auto *reload = new SoftButton({}, QStringLiteral("login.reload"), {.icon = Sym::refresh, .width = 48, .height = 48});
    serverCaption_ = caption(connBody_);
    cloudBtn_ = new ModeButton({}, QStringLiteral("login.cloud"));
    localBtn_ = new ModeButton({}, QStringLiteral("login.local"));
    connect(search_, &BoxRorod::edited, this, [this] {
        // Before any stores are loaded there is nothing to filter, so typing has no effect yet.
        if (state_.allStores.isEmpty())
            return;
        // The stores are matched to the search text first; refresh() then shows the store that is
        // selected as a result.
        bindStores();
        refresh();
    });
    connect(storeBox_, &QAbstractButton::clicked, this, [this] { Crash::act(pickStore(), place); });
    connect(reload, &QAbstractButton::clicked, this, [this] { Crash::act(loadStores(), place); });
    // The two mode buttons do not mark themselves as selected: refresh() does that from
    // Api::isLocalMode(), so exactly one of them is selected.
    connect(cloudBtn_, &QAbstractButton::clicked, this,
            [this] { Crash::act(switchMode(QStringLiteral("cloud")), place); });
    connect(localBtn_, &QAbstractButton::clicked, this,
            [this] { Crash::act(switchMode(QStringLiteral("local")), place); });

    body->addWidget(storeCaption_);
    body->addWidget(search_);
    QHBoxLayout *storeRow = row({storeBox_, reload});
    storeRow->setStretch(0, 1);
    body->addLayout(storeRow);
    body->addWidget(serverCaption_);
    body->addLayout(row({cloudBtn_, localBtn_}));
    body->addWidget(localPart());
    items->addWidget(connBody_);
    return card;
}

QWidget *LoginPage::localPart()
{
    localPart_ = new QWidget;
    auto *items = new QVBoxLayout(localPart_);
    items->setContentsMargins(0, 4, 0, 0);
    items->setSpacing(8);
    urlCaption_ = caption(localPart_);
    url_ = new BoxRorod(QStringLiteral("login.url"), {.hint = exampleAddress, .ltr = true, .keyboard = Keyboard::url});
    saveUrlBtn_ = new BlueButton({}, QStringLiteral("login.saveUrl"));
    localHint_ = new Caption({});
    connect(saveUrlBtn_, &QAbstractButton::clicked, this, [this] { Crash::act(saveUrl(), place); });
    // Submitting the address field saves it in the same way as the button below it.
    connect(url_, &BoxRorod::submitted, this, [this] { Crash::act(saveUrl(), place); });
    items->addWidget(urlCaption_);
    items->addWidget(url_);
    items->addWidget(saveUrlBtn_, 0, Qt::AlignLeading);
    items->addWidget(localHint_);
    return localPart_;
}

// Every text the page shows, in the current language.
void LoginPage::retranslate()
{
    heading_->setText(L::t("login.appTitle") + QStringLiteral(" - ") + L::t("login.title"));
    userCaption_->setText(L::t("login.user"));
    passCaption_->setText(L::t("login.pass"));
    secretCaption_->setText(L::t("login.secret"));
    // Placeholders belong to the inner line edit, so setting them leaves the text already typed
    // untouched.
    user_->line()->setPlaceholderText(L::t("login.user"));
    pass_->line()->setPlaceholderText(L::t("login.pass"));
    secret_->line()->setPlaceholderText(L::t("login.secretPh"));
    loginBtn_->setText(L::t("login.btn"));
    offlineBtn_->setText(L::t("login.offlineBtn"));
    storeCaption_->setText(L::t("login.store"));
    search_->line()->setPlaceholderText(L::t("login.storeSearch"));
    storeBox_->setHint(L::t("login.storePick"));
    serverCaption_->setText(L::t("login.server"));
    cloudBtn_->setText(L::t("login.modeCloud"));
    localBtn_->setText(L::t("login.modeLocal"));
    urlCaption_->setText(L::t("login.localUrl"));
    saveUrlBtn_->setText(L::t("login.saveUrl"));
    localHint_->setSource(L::t("login.localHint"));
    repairBtn_->setText(L::t("rep.title"));
    langBtn_->setText(QStringLiteral("🌐 ") + ownNameOf(L::lang()));
}

// Puts the state on the widgets in place; nothing the user types in is rebuilt.
void LoginPage::refresh()
{
    // The busy state and the mode are read once at the start, so all the widgets below agree with
    // each other.
    const bool busy = state_.busy();
    const bool local = Api::isLocalMode();
    netBadge_->setOnline(state_.net);
    // No message becomes an empty text.
    alert_->setText(state_.message.value_or(QString()));
    loginBtn_->setEnabled(!busy);
    // Offline sign-in is offered only when saved credentials were found; appearing() sets this
    // flag, so the button is hidden until they have been read.
    offlineBtn_->setVisible(state_.hasSaved);
    busy_->setVisible(busy);
    repairBtn_->setEnabled(!busy);
    connTitle_->setSource(state_.connTitle(local));
    chevron_->setIcon(state_.connOpen ? Sym::chevronUp : Sym::chevronDown);
    connBody_->setVisible(state_.connOpen);
    const std::optional<StoreItem> store = state_.selectedStore();
    // Without a selected store the box gets no value, as opposed to an empty name.
    storeBox_->setChosen(store ? std::optional<QString>(store->name) : std::nullopt);
    cloudBtn_->setSelected(!local);
    localBtn_->setSelected(local);
    // A part shown for the first time lays itself out: inside a closed card
    // that would be done for nothing, so it waits until the card opens.
    if (state_.connOpen)
        localPart_->setVisible(local);
    version_->setText(state_.version);
}

// The text goes through state_ and not straight to the alert box, because the next refresh() would
// overwrite it there.
void LoginPage::setMessage(const QString &text)
{
    state_.message = text;
    refresh();
}

void LoginPage::toggleConn()
{
    state_.connOpen = !state_.connOpen;
    // Opening the card also settles whether localPart_ is visible, which refresh() leaves alone
    // while the card is closed.
    refresh();
}

void LoginPage::loadVersion()
{
    // The build number follows in brackets: a visible version 1.2.3 with build 45 gives "1.2.3
    // (45)".
    const QString version = UpdateService::visible(AppVersion::version()) + QStringLiteral(" (")
                            + AppVersion::buildNumber() + u')';
    // COMPUTERNAME is set by Windows; where the variable is missing, an empty string is passed on.
    const QString system = LoginState::systemText(QSysInfo::prettyProductName(),
                                                  qEnvironmentVariable("COMPUTERNAME"));
    state_.version = LoginState::versionLine(version, system);
}

// The platform's network information loads slower than the page draws its
// first frame, so the links are followed from then on.
QCoro::Task<> LoginPage::followLinks()
{
    QPointer<LoginPage> self(this);
    co_await FirstFrame::of(this);
    // The page may have been deleted while the coroutine waited, and subscribeLinks() would then
    // work on a dead object.
    if (!self)
        co_return;
    subscribeLinks();
}

// A page without link notifications still reloads by its button.
void LoginPage::subscribeLinks()
{
    try {
        std::unique_ptr<ConnectivitySource> source = SyncService::newConnectivitySource();
        // Connecting before start() makes sure that a state reported during the start is not
        // missed.
        connect(source.get(), &ConnectivitySource::changed, this, &LoginPage::onConnectivity);
        source->start();
        // The page takes the source over only after start() has succeeded; if it throws, the local
        // pointer destroys the source and its connection with it.
        links_ = std::move(source);
    } catch (...) {
        links_.reset();
    }
}

void LoginPage::onConnectivity(const QStringList &kinds)
{
    // A repeated report of the same links is ignored, so it does not load the stores again.
    if (lastLinks_ == kinds)
        return;
    lastLinks_ = kinds;
    // One real link is enough: {"none", "wifi"} counts as connected, while {"none"} does not, and
    // neither does an empty list that gets this far. A link alone does not mark the page online
    // here; it only starts loadStores().
    const bool anyLink = std::any_of(kinds.begin(), kinds.end(), [](const QString &kind) { return kind != u"none"; });
    if (anyLink)
        Crash::run(loadStores(), place);
    else
        setNet(false);
}

void LoginPage::setNet(std::optional<bool> online)
{
    state_.net = online;
    // An unknown state clears the page's badge but leaves the application-wide value as it was.
    if (online)
        NetState::set(*online);
    refresh();
}

// Runs once after construction: it reads the saved credentials, fills in the user name and loads
// the stores, unless local mode still lacks an address.
QCoro::Task<> LoginPage::appearing()
{
    QPointer<LoginPage> self(this);
    const std::optional<SavedCred> saved = co_await Creds::load();
    // Reading the credentials may outlast the page, so no member is touched before this check.
    if (!self)
        co_return;
    state_.hasSaved = saved.has_value();
    // The user may have started typing during the wait; the saved name goes in only if the field
    // is empty or holds nothing but spaces.
    if (saved && user_->text().trimmed().isEmpty())
        user_->setText(saved->userName);
    // Local mode without an address has no server to ask, so the card with the address field is
    // opened and the stores are not loaded. connOpen is set before setMessage(), whose refresh()
    // then shows both changes at once.
    if (Api::isLocalMode() && Api::localUrl().isEmpty()) {
        state_.connOpen = true;
        setMessage(L::t("login.localNeedUrl"));
        co_return;
    }
    refresh();
    // A link report may already have brought the stores in during the wait, in which case a second
    // load is left out.
    if (state_.allStores.isEmpty())
        co_await loadStores();
}

QCoro::Task<> LoginPage::onLang()
{
    QPointer<LoginPage> self(this);
    QStringList names;
    // The names are added in the order of languages(), which the lookup by position below depends
    // on.
    for (const Language &language : languages())
        names << language.name;
    const std::optional<QString> choice = co_await widgets::chooseOne(this, L::t("login.langPick"), names);
    // The page has gone, or the user closed the choice without picking: either way the language
    // stays.
    if (!self || !choice)
        co_return;
    // Relies on the choice being one of the names handed over: "Français" is found at position 2
    // and gives "fr".
    const QString code = QString::fromLatin1(languages().at(names.indexOf(*choice)).code);
    if (code == L::lang())
        co_return;
    // The texts are not updated here; the handler that the constructor connects to L::changed()
    // does that.
    co_await L::setLang(code);
}

// The settings store writes each value before it returns, so nothing is lost by ending here.
QCoro::Task<> LoginPage::onClose()
{
    const bool yes = co_await widgets::ask(this, L::t("main.closeTitle"), L::t("main.closeMsg"));
    // The application ends only after a yes, with exit code 0; an empty quit function is skipped,
    // since calling it would throw.
    if (yes && quit)
        quit(0);
}
