/*
 * Exchanges an item's two name members when their order does not suit the language, and marks that
 * state in the object itself, so a repeated call for the same language changes nothing.
 */
#include "net/ItemNames.h"

#include "net/JsonObject.h"

namespace {

const QString namesSwappedKey = QStringLiteral("NamesSwapped");

}

bool item_names::arrangedFor(const Js &view, const QString &langCode)
{
    const JsonValue *marker = view.map()->find(namesSwappedKey);
    const bool swapped = marker && marker->boolean();
    // An unmarked object suits "ar" alone; a marked one suits every other code.
    return swapped == (langCode != QLatin1String("ar"));
}

Js item_names::arranged(Js view, const QString &langCode)
{
    if (arrangedFor(view, langCode))
        return view;
    const bool wantSwapped = langCode != QLatin1String("ar");
    // Both names are read before either is written: the first `set` changes the shared object.
    const JsonValue arabicFirst = view[u"GetANa"];
    const JsonValue otherFirst = view[u"GetENa"];
    view.set(u"GetANa", otherFirst);
    view.set(u"GetENa", arabicFirst);
    // The mark travels with the object into the cache, so a later read knows the order.
    if (wantSwapped)
        view.map()->insert(namesSwappedKey, true);
    else
        view.map()->remove(namesSwappedKey);
    return view;
}
