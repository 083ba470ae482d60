#pragma once

#include "net/JsView.h"

// A user a transfer may be addressed to.
class TransferUserItem : public JsView {
    JS_MODEL(TransferUserItem)
    JS_INT(id, "Id")
    JS_TEXT(name, "Name")
};
