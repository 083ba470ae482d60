#pragma once

#include "ui/FetchSlots.h"
#include "ui/PosItemVm.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <optional>

// The process-wide cache of small item pictures behind the catalogue tiles, and
// the limit of three picture downloads at once. A stored null means the item has
// no picture, so it is not fetched again until the cache is emptied.
class CatalogUi {
public:
    using Bytes = std::optional<QByteArray>;

    static constexpr int thumbSide = 144;
    static constexpr int keptEntries = 900;
    static constexpr int downloadSlots = 3;

    static bool hasEntry(qint64 itemId);
    static Bytes cachedOf(qint64 itemId);
    static Bytes bytesOf(const std::optional<QString> &text);
    static QCoro::Task<Bytes> thumb(QByteArray bytes);
    static QCoro::Task<Bytes> fotoSource(qint64 itemId, QString text);
    // Never fails: a failed step leaves the model ready to ask again.
    static QCoro::Task<> ensureImage(PosItemVmPtr vm, bool listMode);

    static void _keep(qint64 itemId, const Bytes &bytes);
    static QCoro::Task<> _enter();
    static void _leave();

    static int running() { return state().downloads.running(); }
    static int waiting() { return state().downloads.waiting(); }
    static qsizetype cacheSize() { return state().cache.size(); }
    static void resetForTest();

private:
    struct State {
        QHash<qint64, Bytes> cache;
        // The first-in-first-out list of downloads waiting for a slot lives in here.
        FetchSlots downloads{downloadSlots};
    };
    static State &state();
    static QCoro::Task<bool> _fill(PosItemVmPtr vm);
    static QCoro::Task<bool> _download(qint64 itemId);
};
