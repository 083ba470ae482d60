#pragma once

#include "net/JsView.h"

// The permission bit sets of the sign-in answer; AppSession gives every bit its meaning.
class PermInfo : public JsView {
    JS_MODEL(PermInfo)
    JS_INT(opt2, "Opt2") JS_INT(opt3, "Opt3") JS_INT(opt5, "Opt5") JS_INT(opt6, "Opt6")
    JS_BOOL(isMain, "IsMain")
};
