#pragma once

#include "ui/pages/shell/HomeMenuEntry.h"
#include "ui/pages/shell/HomeScreens.h"
#include "ui_kit/Roles.h"

#include <QList>
#include <QString>
#include <QTime>
#include <optional>

// One tile of the home grid: its symbol and category, its texts, its
// identifier, and the screen it opens (empty while that screen does not exist).
struct HomeTile {
    char32_t icon = 0;
    int category = 0;
    QString title;
    QString subtitle;
    QString key;
    HomeScreens::Page open;
};

// What the sync bar shows.
struct SyncBarLook {
    bool shown = false;
    ColorRole fill;
    QString text;
    // The "Sync now" chip does nothing while a cycle runs.
    bool chipActive = true;
};

// The warm line of the data card: how complete the offline data is.
struct WarmLine {
    QString text;
    ColorRole color;
};

// One square of the Orvane layout and what tapping it does.
struct HomeSquare {
    enum class Action { sale, take, visit, saleReturn, order, more };
    char32_t icon = 0;
    int category = 0;
    QString title;
    QString key;
    Action action = Action::more;
};

// The home page's own state and the rules behind what it shows, without
// widgets. The lists and looks are made again at every redraw from the
// session and the synchronisation state.
struct MainState {
    // Set once the service profile says the user is a technician or a dispatcher.
    bool serviceTile = false;
    // Raised before each profile request; only the newest request's answer counts.
    int profileRequest = 0;
    // The user's palette and home mode are known.
    bool lookReady = false;

    static constexpr int minColumns = 2;
    static constexpr int maxColumns = 5;
    static constexpr qreal sidePadding = 14;
    static constexpr qreal columnWidth = 270;

    // Columns of the tile grid for the width given to the scroll area.
    static int columns(qreal width);
    // The box of one tile, its spacing included, for that width.
    static qreal tileWidth(qreal width);

    // The tiles the signed-in user may use, in their fixed order.
    static QList<HomeTile> tiles(bool serviceTile);
    // The menu's entries; the Orvane layout adds those the full layout shows elsewhere.
    static QList<HomeMenuEntry> menu(bool orvane);
    static SyncBarLook syncBar();

    // The Orvane layout: the squares the user's rights and books allow, in order.
    static QList<HomeSquare> orvaneSquares();
    // "Good morning" before noon, "Good evening" from 12:00, with the trimmed name.
    static QString greeting(const QTime &time, const QString &name);
    // The progress of a running cache refresh, for the today card; none otherwise.
    static std::optional<QString> refreshStatus();
    static WarmLine warmLine();
    // The logout question, naming the pending operations that stay queued.
    static QString logoutQuestion();
};
