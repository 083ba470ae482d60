#pragma once

#include "net/JsView.h"

// One category; its id comes as text.
class CatItem : public JsView {
    JS_MODEL(CatItem)
    JS_TEXT_OR(id, "Id", "0")
    JS_TEXT(name, "Name")
};
