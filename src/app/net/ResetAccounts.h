#pragma once

#include "net/JsView.h"
#include "net/AccInfo.h"

// The accounts a document book posts to; each is none unless the server sent an object.
class ResetAccounts : public JsView {
    JS_MODEL(ResetAccounts)
    JS_CHILD_N(AccInfo, debit, "Debit") JS_CHILD_N(AccInfo, credit, "Credit") JS_CHILD_N(AccInfo, tax, "Tax")
    JS_CHILD_N(AccInfo, discount, "Discount")
};
