#pragma once

#include "DayFolder.h"

#include <QElapsedTimer>

#include <optional>

// The point of sale open on a large catalogue while the data kept for offline work is
// refreshed, with a search typed key by key again and again meanwhile: the longest the
// program's event loop was held, or none when a step of the way failed.
namespace refresh_while_typing {

constexpr int items = 100000;
constexpr int boundMs = 1500000;

inline std::optional<double> longestStallMs(ProgramDriver &p)
{
    if (!day_steps::enterCredentials(p) || !p.click("login.btn") || !p.waitTop("main", 120000))
        return std::nullopt;
    if (!p.click("main.load") || !p.click("tile.sale.11") || !p.wait("pos.search", 120000) || !p.watchStalls())
        return std::nullopt;
    const QString search = QStringLiteral("it-100");
    QElapsedTimer clock;
    clock.start();
    while (p.refreshing()) {
        if (clock.elapsed() > boundMs || !p.retype("pos.search", QString()))
            return std::nullopt;
        for (const QChar key : search)
            if (!p.type("pos.search", QString(key)))
                return std::nullopt;
    }
    const double longest = p.longestStallMs();
    // The refresh's closing message stands over the sale.
    if (longest < 0 || !p.wait("dlg.ok") || !day_steps::dismissMessages(p))
        return std::nullopt;
    return longest;
}

}
