#pragma once

#include "net/JsView.h"

// One document book the user may use.
class BookItem : public JsView {
    JS_MODEL(BookItem)
    JS_INT(prop, "Prop")
    JS_TEXT(name, "Name")
};
