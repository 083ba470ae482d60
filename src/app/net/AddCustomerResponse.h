#pragma once

#include "net/JsView.h"

// The answer of adding a customer, from the server or made on the device with temporary ids.
class AddCustomerResponse : public JsView {
    JS_MODEL(AddCustomerResponse)
    JS_BOOL(ok, "ok")
    JS_INT(mid, "Mid") JS_INT(aid, "Aid")
    JS_TEXT_N(no, "No") JS_TEXT_N(name, "Name") JS_TEXT_N(message, "Message")
    JS_BOOL(queued, "Queued")
};
