#pragma once

#include "net/JsView.h"

// One account: id and name.
class AccInfo : public JsView {
    JS_MODEL(AccInfo)
    JS_INT(aid, "Aid")
    JS_TEXT_N(name, "Name")
};
