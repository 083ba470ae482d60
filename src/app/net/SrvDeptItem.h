#pragma once

#include "net/JsView.h"

// A department a visit result may be handed to.
class SrvDeptItem : public JsView {
    JS_MODEL(SrvDeptItem)
    JS_TEXT_N(value, "Value") JS_TEXT_N(text, "Text")
};
