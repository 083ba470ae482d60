#pragma once

#include "net/JsView.h"

// The answer of the heartbeat.
class PingResponse : public JsView {
    JS_MODEL(PingResponse)
    JS_BOOL(ok, "ok") JS_BOOL(evicted, "Evicted")
};
