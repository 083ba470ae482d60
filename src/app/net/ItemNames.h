#pragma once

#include "net/Js.h"

#include <QString>

// The server sends an item's Arabic and other name in an order of its own; these put them
// in the order a language reads and say whether they already stand so.
namespace item_names {

bool arrangedFor(const Js &view, const QString &langCode);
Js arranged(Js view, const QString &langCode);

}
