#pragma once

#include "net/StoreItem.h"

#include <QList>
#include <QString>
#include <optional>

// What the login page decides without its widgets: the companies offered and
// the one chosen, what keeps it busy, its message and its network badge. The
// text fields are the page's own line edits; what is read from them comes in
// as arguments.
struct LoginState {
    // The last list the server gave, in its order.
    QList<StoreItem> allStores;
    // The companies offered: the list filtered by the search text, or the saved
    // company alone while the server cannot be reached.
    QList<StoreItem> shownStores;
    // Into shownStores; outside it, nothing is chosen.
    int selected = -1;
    bool connOpen = false;
    // The newest company load still runs; older ones no longer count.
    bool loading = false;
    quint64 loadGeneration = 0;
    // Sign-ins running: an offline one may run beside the online one.
    int signingIn = 0;
    // One sign-in from the button or Enter at a time.
    bool loginGuard = false;
    bool hasSaved = false;
    std::optional<QString> message;
    QString version;
    // None hides the badge.
    std::optional<bool> net;

    bool busy() const { return loading || signingIn > 0; }
    std::optional<StoreItem> selectedStore() const;

    // Filters by the search text (names only, any letter case), keeping the
    // company chosen when it is still shown; a single company shown is chosen.
    void bindStores(const QString &search);
    int shownIndexOf(const QString &slug) const;
    bool listHas(const QString &slug) const;
    // The first shown company of that name.
    void pickByName(const QString &name);
    void showSavedOnly(const StoreItem &saved);
    void clearStores();

    // "login.conn", the mode and the chosen company's name, for the connection card's title.
    QString connTitle(bool localMode) const;

    // The operating system as the version line shows it: quotes dropped, the
    // version number before a parenthesised build left out, then the machine.
    static QString systemText(const QString &osVersion, const QString &computerName);
    static QString versionLine(const QString &version, const QString &system);
};
