#pragma once

#include "net/JsView.h"

// One entry of the reference lists; its id comes as text.
class NamedItem : public JsView {
    JS_MODEL(NamedItem)
    JS_TEXT_OR(id, "Id", "0")
    JS_TEXT(name, "Name")
};
