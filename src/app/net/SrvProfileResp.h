#pragma once

#include "net/JsView.h"

// The service profile of the user.
class SrvProfileResp : public JsView {
    JS_MODEL(SrvProfileResp)
    JS_BOOL(ok, "ok") JS_BOOL(isTech, "IsTech") JS_BOOL(isDispatcher, "IsDispatcher")
};
