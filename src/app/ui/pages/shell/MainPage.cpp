/*
 * Runs the home page: it builds the header and two alternative bodies, the full tile layout and
 * the Orvane one, and shows the one the mode asks for. The widgets are built before the signals
 * are connected and the loaders started, because these may call refresh() at once. Changes of sync
 * state, mode and look all lead to refresh(), which decides whether header and body show at all.
 * User actions run as static coroutines holding a QPointer: the page can be closed or deleted
 * during a wait, so they check it before using it again.
 */
#include "ui/pages/shell/MainPage.h"

#include "core/Crash.h"
#include "core/L.h"
#include "data/Data.h"
#include "net/Api.h"
#include "net/OkResponse.h"
#include "net/SrvProfileResp.h"
#include "print/BarcodeFonts.h"
#include "session/AppSession.h"
#include "sync/SyncService.h"
#include "ui/Caption.h"
#include "ui/ErrorText.h"
#include "ui/OrvaneMode.h"
#include "ui/PageStack.h"
#include "ui/ThemeChoice.h"
#include "ui/grid_ui.h"
#include "ui/pages/shell/DataCard.h"
#include "ui/pages/shell/Heartbeat.h"
#include "ui/pages/shell/HomeHeader.h"
#include "ui/pages/shell/HomeTileCard.h"
#include "ui/pages/shell/MainOrvaneHome.h"
#include "ui/pages/shell/SyncBar.h"
#include "ui/pages/shell/TileGrid.h"
#include "ui/safety_net.h"
#include "ui/widgets.h"
#include "ui_kit/C.h"
#include "ui_kit/T.h"
#include "ui_kit/TextBlock.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int barcodeFontsDelayMs = 2000;

// The small accent bar before the heading of the tiles.
class AccentBar : public QWidget {
public:
    AccentBar() { setFixedSize(4, 18); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(C::accent());
        p.drawRoundedRect(QRectF(rect()), 2, 2);
    }
};

QWidget *heading()
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new AccentBar, 0, Qt::AlignVCenter);
    auto *text = new TextBlock(L::t("main.ops"), [] { return T::bold(16); });
    text->setObjectName(QStringLiteral("main.ops"));
    row->addWidget(text, 1);
    return box;
}

}

MainPage::MainPage(QWidget *parent) : RorodPage(parent), heartbeat_(new Heartbeat(this))
{
    setObjectName(QStringLiteral("main"));
    setRaw(true);
    if (!AppSession::hasSession()) {
        // Put off to the event loop, because inside the constructor the page stands on no stack
        // yet and _shown() would be false. Nothing is built on this path: header_ stays null and
        // refresh() returns early.
        QTimer::singleShot(0, this, [this] { _backToLogin(this); });
        return;
    }
    build();
    connect(&SyncService::changed(), &Pinger::pinged, this, &MainPage::syncChanged);
    connect(OrvaneMode::changed(), &IntNotifier::changed, this, &MainPage::refresh);
    // When the palette is not at hand the mode is not even tried; _loadLook() then loads both.
    state_.lookReady = ThemeChoice::loadUserNow() && OrvaneMode::loadUserNow();
    if (!state_.lookReady)
        Crash::run(_loadLook(this), QStringLiteral("LoadLook"));
    // An eviction that comes after the page has left its stack is ignored.
    connect(heartbeat_, &Heartbeat::evicted, this, [this] {
        if (_shown(this))
            Crash::run(_evicted(this), QStringLiteral("Evicted"));
    });
    Crash::run(SyncService::refreshPending(), QStringLiteral("RefreshPending"));
    // The number ties the reply to this request; _addSrvTile() drops a reply whose number is no
    // longer the current one.
    Crash::run(_addSrvTile(this, ++state_.profileRequest), QStringLiteral("SrvTile"));
    heartbeat_->start();
    // The timer is bound to the page, so deleting the page within the two seconds cancels the
    // load.
    QTimer::singleShot(barcodeFontsDelayMs, this,
                       [] { Crash::run(BarcodeFonts::ensureLoaded(), QStringLiteral("BarcodeFonts")); });
    // Draws the page at once when the look is ready; otherwise it hides header and body until
    // _loadLook() calls refresh() again.
    refresh();
}

// The header's menu and logout never touch the body: they stay when it could not be built.
void MainPage::build()
{
    // The menu gets a function and not a list, since the entries depend on the mode and on the
    // screens available when it is called.
    auto *menu = new HomeMenu([this] { return menuEntries(); });
    header_ = new HomeHeader(menu);
    connect(header_, &HomeHeader::logoutClicked, this, [this] { Crash::act(_logout(this), QStringLiteral("Logout")); });
    setHeader(header_);
    built_ = safety_net::buildBody(this, [this] { return buildBody(); },
                                   {QStringLiteral("main.avatar"), QStringLiteral("main.menu"),
                                    QStringLiteral("main.logout")});
}

QWidget *MainPage::buildBody()
{
    layouts_ = new QStackedWidget;
    full_ = buildFull();
    layouts_->addWidget(full_);
    // This layout has a menu of its own over the same menuEntries(), because refresh() hides the
    // header while the layout is shown. The tiles are a function too, so the "More" sheet includes
    // the service tile once the profile has allowed it.
    orvane_ = new MainOrvaneHome(new HomeMenu([this] { return menuEntries(); }),
                             [this] { return MainState::tiles(state_.serviceTile); });
    connect(orvane_, &MainOrvaneHome::syncNow, this, &MainPage::startSync);
    connect(orvane_, &MainOrvaneHome::openTile, this, &MainPage::open);
    layouts_->addWidget(orvane_);
    return layouts_;
}

QWidget *MainPage::buildFull()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    syncBar_ = new SyncBar;
    connect(syncBar_, &SyncBar::syncNow, this, &MainPage::startSync);
    connect(syncBar_, &SyncBar::tapped, this, [this] { open(HomeScreens::current().pendingOps); });
    column->addWidget(syncBar_);
    column->addWidget(buildScroll(), 1);
    return body;
}

QWidget *MainPage::buildScroll()
{
    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("main.scroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    // The viewport is resized when the scroll bar comes or goes, and the padding has to follow;
    // eventFilter() sees to that.
    scroll_->viewport()->installEventFilter(this);

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    scrollColumn_ = new QVBoxLayout(content);
    scrollColumn_->setSpacing(0);
    dataCard_ = new DataCard;
    const HomeScreens &screens = HomeScreens::current();
    dataCard_->setOpens(bool(screens.settings), bool(screens.netLog));
    connect(dataCard_, &DataCard::autoToggled, this, &MainPage::onAutoToggled);
    connect(dataCard_, &DataCard::loadNow, this, &MainPage::startSync);
    connect(dataCard_, &DataCard::openSettings, this, [this] { open(HomeScreens::current().settings); });
    connect(dataCard_, &DataCard::openNetLog, this, [this] { open(HomeScreens::current().netLog); });
    scrollColumn_->addWidget(dataCard_);
    scrollColumn_->addSpacing(14);
    scrollColumn_->addWidget(heading());
    scrollColumn_->addSpacing(10);
    grid_ = new TileGrid;
    scrollColumn_->addWidget(grid_);
    noScreens_ = new Caption(L::t("main.noScreens"));
    noScreens_->setObjectName(QStringLiteral("main.noScreens"));
    scrollColumn_->addWidget(noScreens_);
    scrollColumn_->addStretch(1);
    scroll_->setWidget(content);
    // Sets the first margins by hand, as the resize filter does nothing until built_ is true.
    fitScrollPadding();
    return scroll_;
}

// Until the user's look is known, and once the session is gone, the page is its bare background.
void MainPage::refresh()
{
    const bool shown = AppSession::hasSession() && state_.lookReady;
    if (header_)
        header_->setVisible(shown);
    if (body())
        body()->setVisible(shown);
    // header_ is null when the constructor found no session.
    if (!shown || !header_)
        return;
    // Without a body the layouts, the sync bar and the grid may be null, so only the header can be
    // refreshed.
    if (!built_) {
        header_->refresh();
        return;
    }
    if (OrvaneMode::on()) {
        // Overrides the setVisible() above, as the Orvane layout brings its own band. Back in the
        // full layout, that same call shows the header again.
        header_->hide();
        layouts_->setCurrentWidget(orvane_);
        orvane_->refresh();
        return;
    }
    layouts_->setCurrentWidget(full_);
    header_->refresh();
    syncBar_->showLook(MainState::syncBar());
    syncBar_->setTappable(bool(HomeScreens::current().pendingOps));
    dataCard_->refresh();
    refreshTiles();
}

void MainPage::refreshTiles()
{
    const QList<HomeTile> tiles = MainState::tiles(state_.serviceTile);
    QStringList shown;
    // A tile that can open reads tile.visits+, one that cannot tile.visits-. Gaining or losing a
    // maker thus changes the list just as a new tile does.
    for (const HomeTile &tile : tiles)
        shown << tile.key + (tile.open ? u'+' : u'-');
    noScreens_->setVisible(tiles.isEmpty());
    // An equal list keeps the cards as they are; refresh() runs for each sync change while the
    // page is on top, and would otherwise rebuild them every time.
    if (shown == shownTiles_)
        return;
    shownTiles_ = shown;
    QList<QWidget *> cards;
    for (const HomeTile &tile : tiles) {
        cards << safety_net::safeBuild([this, &tile] {
            auto *card = new HomeTileCard(tile);
            // The maker is copied into the handler, because the local list is gone by the time of
            // a tap. The capture hides the method of the same name, hence this->open.
            connect(card, &CoatCard::tapped, this, [this, open = tile.open] { this->open(open); });
            return card;
        });
    }
    grid_->setTiles(cards);
}

// The vertical scroll bar stands in the end padding, so the tiles keep the
// width the column rule gives them whether or not it shows.
void MainPage::fitScrollPadding()
{
    const int side = int(MainState::sidePadding);
    const int bar = scroll_->width() - scroll_->viewport()->width();
    // With a side of 16, a bar of 6 leaves a padding of 10, so the tiles still end 16 from the
    // edge. A bar of 20 gives 0 and not a negative margin.
    const int end = std::max(0, side - bar);
    // Qt puts the bar on the left in a right-to-left layout, so the reduced margin changes sides
    // with it.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    scrollColumn_->setContentsMargins(rtl ? end : side, 12, rtl ? side : end, 20);
}

bool MainPage::eventFilter(QObject *watched, QEvent *event)
{
    // built_ is tested first: while the body is being built, or when that failed, scroll_ and
    // scrollColumn_ cannot be relied on.
    if (built_ && watched == scroll_->viewport() && event->type() == QEvent::Resize)
        fitScrollPadding();
    return RorodPage::eventFilter(watched, event);
}

// Under another page the home page only notes the change: a refresh of the kept data tells
// of every step while the cashier sells, and each time the hidden tiles were worked out again.
void MainPage::syncChanged()
{
    if (covered())
        missed_ = true;
    else
        refresh();
}

bool MainPage::covered() const
{
    const PageStack *stack = PageStack::of(this);
    // A page on no stack does not count as covered, so a change that comes during construction
    // still reaches refresh().
    return stack && stack->currentWidget() != this;
}

void MainPage::showEvent(QShowEvent *event)
{
    RorodPage::showEvent(event);
    // Ten changes noted while the page was covered cost one refresh here. The flag is cleared
    // before the refresh runs.
    if (std::exchange(missed_, false))
        refresh();
}

void MainPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange && built_)
        fitScrollPadding();
    // Without a parent the page is off its stack, though it may linger until it is deleted; the
    // heartbeat must not go on that long.
    if (event->type() == QEvent::ParentChange && !parentWidget())
        heartbeat_->stop();
    RorodPage::changeEvent(event);
}

QList<HomeMenu::Entry> MainPage::menuEntries()
{
    const HomeScreens &screens = HomeScreens::current();
    // An entry whose screen has no maker keeps an empty action and stays in the list. The maker is
    // copied into the returned function, which outlives this call.
    const auto opening = [this](const HomeScreens::Page &make) -> std::function<void()> {
        if (!make)
            return {};
        return [this, make] { open(make); };
    };
    QList<HomeMenu::Entry> entries;
    // The values compared below have to match those in MainState::menu(); an unknown value would
    // give an entry without an action.
    for (const HomeMenuEntry &entry : MainState::menu(OrvaneMode::on())) {
        std::function<void()> action;
        if (entry.value == u"way")
            action = opening(screens.modePage);
        else if (entry.value == u"theme")
            action = opening(screens.themePage);
        else if (entry.value == u"settings")
            action = opening(screens.settings);
        else if (entry.value == u"netlog")
            action = opening(screens.netLog);
        else if (entry.value == u"load")
            action = [this] { startSync(); };
        else if (entry.value == u"logout")
            action = [this] { Crash::act(_logout(this), QStringLiteral("Logout")); };
        else if (entry.value == u"repair" && screens.dataRepair)
            action = [this] { Crash::act(_repair(this), QStringLiteral("Repair")); };
        entries.append({entry, action});
    }
    return entries;
}

void MainPage::open(const HomeScreens::Page &make)
{
    // Callers may pass an empty maker, such as pendingOps when that screen does not exist; the tap
    // then does nothing.
    if (make)
        Crash::act(_open(this, make), QStringLiteral("Home.open"));
}

// The opened page's result is not looked at.
QCoro::Task<> MainPage::_open(QPointer<MainPage> self, HomeScreens::Page make)
{
    if (_shown(self))
        co_await widgets::push(self.data(), make());
}

void MainPage::onAutoToggled(bool on)
{
    // Qt does not support exceptions that leave a slot, so a failure ends here in the log. If
    // setAutoEnabled() throws, neither the redraw nor the cache refresh takes place.
    try {
        SyncService::setAutoEnabled(on);
        refresh();
        if (on)
            Crash::run(SyncService::refreshCache(), QStringLiteral("RefreshCache(toggle)"));
    } catch (...) {
        Crash::log(std::current_exception(), QStringLiteral("OnAutoSyncToggled"));
    }
}

void MainPage::startSync() { Crash::act(_syncNow(this), QStringLiteral("OnSyncNow")); }

// The palette and the mode load side by side; a failure of either still shows the page.
QCoro::Task<> MainPage::_loadLook(QPointer<MainPage> self)
{
    // A QCoro task starts when it is called, so both loads are under way before the first wait.
    QCoro::Task<> theme = ThemeChoice::loadUser();
    QCoro::Task<> mode = OrvaneMode::loadUser();
    try {
        co_await std::move(theme);
    } catch (...) {
        // The previous palette stays.
    }
    // A separate try, so that a failed palette does not keep the mode from being awaited.
    try {
        co_await std::move(mode);
    } catch (...) {
        // The full layout stays.
    }
    // Both may have finished within the constructor, before the page stands on a stack.
    if (!self)
        co_return;
    // Set before refresh(), which keeps the page hidden without it.
    self->state_.lookReady = true;
    self->refresh();
}

// Any failure of the profile leaves the service tile out without a word.
QCoro::Task<> MainPage::_addSrvTile(QPointer<MainPage> self, int request)
{
    std::optional<SrvProfileResp> profile;
    try {
        profile = co_await Data::srvProfile();
    } catch (...) {
        // Offline without a saved profile, a lost session, a refusal: no tile.
    }
    // _shown() has to come first, because the next test reads through self.
    if (!_shown(self) || request != self->state_.profileRequest || !profile || !profile->ok())
        co_return;
    if (profile->isTech() || profile->isDispatcher()) {
        self->state_.serviceTile = true;
        // The full layout then finds tile.srv at the end of the list and rebuilds its grid.
        self->refresh();
    }
}

QCoro::Task<> MainPage::_syncNow(QPointer<MainPage> self)
{
    // The error is carried out of the catch block, because C++ does not allow co_await inside a
    // handler.
    std::exception_ptr error;
    try {
        co_await _syncSteps(self);
    } catch (...) {
        error = std::current_exception();
    }
    if (!error)
        co_return;
    // Logged even when the page is gone; only the message needs the page on its stack.
    Crash::log(error, QStringLiteral("OnSyncNow"));
    if (_shown(self))
        co_await error_text::showError(self.data(), error, L::t("main.syncFail"));
}

QCoro::Task<> MainPage::_syncSteps(QPointer<MainPage> self)
{
    const SyncOutcome outcome = co_await SyncService::trySync(true);
    if (!_shown(self))
        co_return;
    // A sync that did not succeed is still a normal outcome with its own message. Exceptions take
    // the other way, through the catch in _syncNow().
    const QString title = L::t(outcome.ok ? "main.sync" : "main.syncFail");
    co_await widgets::showMessage(self.data(), title, outcome.message);
    // Asked once the message is done with. The page may have been closed by then, hence the second
    // _shown() below.
    const bool rejected = co_await SyncService::hasRejected();
    const HomeScreens::Page pendingOps = HomeScreens::current().pendingOps;
    if (rejected && _shown(self) && pendingOps)
        co_await widgets::push(self.data(), pendingOps());
}

// Pending operations stay queued for the next sign-in; the server's sign-out
// is asked for, but leaving never depends on it.
QCoro::Task<> MainPage::_logout(QPointer<MainPage> self)
{
    const QString body = MainState::logoutQuestion();
    const bool yes = co_await widgets::ask(self.data(), L::t("main.logoutTitle"), body);
    if (!yes)
        co_return;
    std::optional<OkResponse> signedOut;
    try {
        signedOut = co_await Api::logout();
    } catch (...) {
        // Offline or refused: the user leaves all the same.
    }
    _backToLogin(self);
}

// The session is already cleared: the message only tells the user why.
QCoro::Task<> MainPage::_evicted(QPointer<MainPage> self)
{
    co_await widgets::showMessage(self.data(), L::t("main.sessionEnd"), L::t("main.sessionTaken"));
    _backToLogin(self);
}

QCoro::Task<> MainPage::_repair(QPointer<MainPage> self)
{
    // menuEntries() offers this action only while dataRepair is set. The copy keeps the callable
    // alive during the wait.
    const auto repair = HomeScreens::current().dataRepair;
    co_await repair(self.data());
    // Awaited before the redraw, because refresh() reads the pending count.
    co_await SyncService::refreshPending();
    if (_shown(self))
        self->refresh();
}

void MainPage::_backToLogin(QPointer<MainPage> self)
{
    // Stopped even when the page is already off its stack, as long as it exists.
    if (self)
        self->heartbeat_->stop();
    // A page without a stack is not handed on; goLogin() then gets null.
    grid_ui::goLogin(_shown(self) ? self.data() : nullptr);
}

bool MainPage::_shown(const QPointer<MainPage> &self) { return self && PageStack::of(self); }
