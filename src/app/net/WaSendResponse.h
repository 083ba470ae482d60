#pragma once

#include "net/JsView.h"

// The answer of a messenger send.
class WaSendResponse : public JsView {
    JS_MODEL(WaSendResponse)
    JS_TEXT_N(message, "Message")
};
