#pragma once

#include "net/PosItem.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

// Catalogue items outlive a change of language, in memory and in the cache, so a list is put
// in the current language's name order whenever it is handed out. Lists share their items, so
// a list is walked again after a change of language or after another list reordered items.
class CatalogNames {
public:
    // What a list was last put in order for.
    struct Mark {
        QString lang;
        quint64 round = 0;
    };

    static void fit(const QList<PosItem> &items, Mark &mark);
    // The same with turns of the event loop between slices; the mark must outlive the call.
    static QCoro::Task<> fitSliced(QList<PosItem> items, Mark *mark);

private:
    static bool _arrange(const PosItem &item, const QString &lang);
    // Starts above a fresh mark's round, so every list is walked once; only ever grows, so a
    // mark kept anywhere can never look current by mistake.
    static inline quint64 _round = 1;
};
