#pragma once

#include "net/JsView.h"

// One item price of a price list.
class ItemPriceRow : public JsView {
    JS_MODEL(ItemPriceRow)
    JS_INT(m, "M")
    JS_REAL(p, "P")
};
