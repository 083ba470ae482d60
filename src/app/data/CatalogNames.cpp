#include "data/CatalogNames.h"

#include "core/L.h"
#include "net/Api.h"

void CatalogNames::fit(const QList<PosItem> &items, Mark &mark)
{
    const QString lang = L::lang();
    if (mark.lang == lang && mark.round == _round)
        return;
    bool reordered = false;
    for (const PosItem &item : items) {
        if (Api::namesArrangedFor(item.js, lang))
            continue;
        Api::rawNames(item.js, lang);
        reordered = true;
    }
    if (reordered)
        ++_round;
    mark = Mark{lang, _round};
}
