/*
 * Wraps a reply that carries a success flag and a message.
 */
#pragma once

#include "net/JsView.h"

// A plain acknowledgement.
class OkResponse : public JsView {
    JS_MODEL(OkResponse)
    JS_BOOL(ok, "ok")
    JS_TEXT_N(message, "Message")
};
