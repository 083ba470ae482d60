/*
 * Walks a list and rearranges the names of items not yet in the current language's order, unless
 * the list's mark still matches. A walk that changed something raises the shared round, which
 * makes the marks of other lists stale.
 */
#include "data/CatalogNames.h"

#include "core/L.h"
#include "core/Slices.h"

bool CatalogNames::_arrange(const PosItem &item, const QString &lang)
{
    if (item.namesArrangedFor(lang))
        return false;
    item.arrangeNames(lang);
    return true;
}

void CatalogNames::fit(const QList<PosItem> &items, Mark &mark)
{
    const QString lang = L::lang();
    if (mark.lang == lang && mark.round == _round)
        return;
    bool reordered = false;
    // The call stands before the "or", so it still runs for the items after the first reordered
    // one.
    for (const PosItem &item : items)
        reordered = _arrange(item, lang) || reordered;
    if (reordered)
        ++_round;
    mark = Mark{lang, _round};
}

QCoro::Task<> CatalogNames::fitSliced(QList<PosItem> items, Mark *mark)
{
    const QString lang = L::lang();
    if (mark->lang == lang && mark->round == _round)
        co_return;
    bool reordered = false;
    Slices slices;
    for (const PosItem &item : std::as_const(items)) {
        reordered = _arrange(item, lang) || reordered;
        if (slices.spent())
            co_await Slices::yield();
    }
    if (reordered)
        ++_round;
    *mark = Mark{lang, _round};
}
