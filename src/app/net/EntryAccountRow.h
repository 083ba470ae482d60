#pragma once

#include "net/JsView.h"

// One account a voucher may post to.
class EntryAccountRow : public JsView {
    JS_MODEL(EntryAccountRow)
    JS_INT(aid, "Aid")
    JS_TEXT_N(no, "No") JS_TEXT_N(name, "Name")
    JS_INT(aType, "AType")
    JS_REAL(balance, "Balance")
};
