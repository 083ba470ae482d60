#pragma once

#include "net/JsView.h"
#include "net/LedgerRow.h"

// An account statement with its totals.
class LedgerResponse : public JsView {
    JS_MODEL(LedgerResponse)
    JS_BOOL(ok, "ok")
    JS_LIST(LedgerRow, rows, "Rows")
    JS_REAL(debits, "Debits") JS_REAL(credits, "Credits") JS_REAL(balance, "Balance")
};
