#pragma once

#include "ui/RorodPage.h"
#include "ui/pages/shell/HomeMenu.h"
#include "ui/pages/shell/HomeScreens.h"
#include "ui/pages/shell/MainState.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStringList>

class Caption;
class DataCard;
class Heartbeat;
class HomeHeader;
class MainOrvaneHome;
class QStackedWidget;
class QScrollArea;
class QVBoxLayout;
class SyncBar;
class TileGrid;

// The home page every sign-in leads to ("main"): the header with the menu and
// logout, the sync bar, the data card and the tiles of the screens the user
// may open; in the Orvane mode the customer-centred layout instead. It owns the heartbeat, follows the synchronisation state and
// offers the manual synchronisation. Opened without a session it returns to
// the login page.
class MainPage : public RorodPage {
    Q_OBJECT
public:
    explicit MainPage(QWidget *parent = nullptr);

    const MainState &state() const { return state_; }
    Heartbeat *heartbeat() const { return heartbeat_; }
    TileGrid *tileGrid() const { return grid_; }
    SyncBar *syncBar() const { return syncBar_; }
    DataCard *dataCard() const { return dataCard_; }
    QScrollArea *scrollArea() const { return scroll_; }
    MainOrvaneHome *orvaneHome() const { return orvane_; }

    // Redraws from the session and the synchronisation state.
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void build();
    QWidget *buildBody();
    QWidget *buildFull();
    QWidget *buildScroll();
    QList<HomeMenu::Entry> menuEntries();
    void refreshTiles();
    void syncChanged();
    bool covered() const;
    void fitScrollPadding();
    void open(const HomeScreens::Page &make);
    void onAutoToggled(bool on);
    void startSync();

    static QCoro::Task<> _open(QPointer<MainPage> self, HomeScreens::Page make);
    static QCoro::Task<> _loadLook(QPointer<MainPage> self);
    static QCoro::Task<> _addSrvTile(QPointer<MainPage> self, int request);
    static QCoro::Task<> _syncNow(QPointer<MainPage> self);
    static QCoro::Task<> _syncSteps(QPointer<MainPage> self);
    static QCoro::Task<> _logout(QPointer<MainPage> self);
    static QCoro::Task<> _evicted(QPointer<MainPage> self);
    static QCoro::Task<> _repair(QPointer<MainPage> self);
    static void _backToLogin(QPointer<MainPage> self);
    // Still on a page stack: a closed page lingers until its deletion, without one.
    static bool _shown(const QPointer<MainPage> &self);

    MainState state_;
    Heartbeat *heartbeat_;
    HomeHeader *header_ = nullptr;
    // False when the body could not be built: nothing refreshes what is not there.
    bool built_ = false;
    // A change came while another page covered this one.
    bool missed_ = false;
    QStackedWidget *layouts_ = nullptr;
    QWidget *full_ = nullptr;
    MainOrvaneHome *orvane_ = nullptr;
    SyncBar *syncBar_ = nullptr;
    DataCard *dataCard_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QVBoxLayout *scrollColumn_ = nullptr;
    TileGrid *grid_ = nullptr;
    Caption *noScreens_ = nullptr;
    // The identifiers of the tiles shown, each with whether it can open.
    QStringList shownTiles_;
};
