#pragma once

#include "net/EssentialsInfo.h"
#include "net/SerialDashRow.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>
#include <optional>

// The serial-numbered units the server reports now, narrowed by store (a new
// request), by state and by a search over serial and name (both on the rows
// held). Nothing of it is cached: it works only online.
class SerialDashState {
public:
    enum Filter { All = 0, Available = 1, Blocked = 2, Hidden = 3 };

    QList<SerialDashRow> all;
    QList<SerialDashRow> shown;
    QList<qint64> storeIds{0};
    QStringList storeNames;
    int storeIndex = 0;
    int stateFilter = All;
    bool ready = false;
    bool busy = false;
    bool loaded = false;

    SerialDashState();

    // Raises SessionLost; any other failure leaves "all stores" chosen.
    QCoro::Task<> _loadStores();
    void _takeStores(const std::optional<EssentialsInfo> &essentials);
    qint64 storeIdSent() const;
    // Raises what the server read raises; the rows held stay on a failure.
    QCoro::Task<> _load();
    void _apply(const QString &searchText);

    static bool passes(const SerialDashRow &row, int filter);
    int shownBlocked() const;
    static QStringList stateOptions();
};
