#pragma once

#include "net/JsView.h"

// One invoice a sales return may be based on; "HowBill" 2 means on account.
class SourceInvoiceRow : public JsView {
    JS_MODEL(SourceInvoiceRow)
    JS_INT(iid, "IID") JS_INT(aidDebt, "AIDdebt") JS_INT(howBill, "HowBill")
    JS_TEXT_N(iNum, "INum") JS_TEXT_N(iDate, "IDate") JS_TEXT_N(csName, "CSName")
    JS_REAL(total, "Total")
};
