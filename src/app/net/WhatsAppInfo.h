#pragma once

#include "net/JsView.h"

// A messenger hand-off offered after a save.
class WhatsAppInfo : public JsView {
    JS_MODEL(WhatsAppInfo)
    JS_TEXT_N(number, "Number") JS_TEXT_N(text, "Text")
};
