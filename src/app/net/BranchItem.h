#pragma once

#include "net/JsView.h"

// One branch of the company; its id comes as text.
class BranchItem : public JsView {
    JS_MODEL(BranchItem)
    JS_TEXT_OR(id, "Id", "0")
    JS_TEXT(name, "Name")
};
