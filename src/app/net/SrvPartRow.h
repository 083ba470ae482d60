#pragma once

#include "net/JsView.h"

// One part used on a visit.
class SrvPartRow : public JsView {
    JS_MODEL(SrvPartRow)
    JS_INT(vpID, "VpID")
    JS_TEXT_N(code, "Code") JS_TEXT_N(itemName, "ItemName")
    JS_REAL(qty, "Qty") JS_REAL(price, "Price")
    JS_BOOL(chargeable, "Chargeable")
};
