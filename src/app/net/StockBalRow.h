#pragma once

#include "net/JsView.h"

// One stock balance of an item.
class StockBalRow : public JsView {
    JS_MODEL(StockBalRow)
    JS_INT(m, "M")
    JS_REAL(b, "B")
};
