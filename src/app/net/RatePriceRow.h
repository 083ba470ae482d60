#pragma once

#include "net/JsView.h"

// One rate price of an item.
class RatePriceRow : public JsView {
    JS_MODEL(RatePriceRow)
    JS_INT(m, "M")
    JS_REAL(p, "P") JS_REAL(r, "R")
};
