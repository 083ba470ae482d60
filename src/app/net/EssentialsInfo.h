#pragma once

#include "net/JsView.h"
#include "net/NamedItem.h"

// The reference lists of the company: stores, delegates, branches and tax kinds.
class EssentialsInfo : public JsView {
    JS_MODEL(EssentialsInfo)
    JS_BOOL(ok, "ok")
    JS_LIST(NamedItem, stocks, "Stocks") JS_LIST(NamedItem, delegates, "Delegates")
    JS_LIST(NamedItem, branches, "Branches") JS_LIST(NamedItem, taxes, "Taxes")
};
