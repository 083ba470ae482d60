#pragma once

#include "net/JsView.h"

// Item to category.
class ItemCatRow : public JsView {
    JS_MODEL(ItemCatRow)
    JS_INT(m, "M") JS_INT(c, "C")
};
