#pragma once

#include "net/JsView.h"
#include "net/UnitCodeRow.h"

// The unit codes of one item and its second unit.
class UnitCodeItem : public JsView {
    JS_MODEL(UnitCodeItem)
    JS_INT(m, "M") JS_INT(u2, "U2")
    JS_TEXT_N(u2N, "U2N")
    JS_REAL(c2, "C2")
    JS_LIST(UnitCodeRow, x, "X")
};
