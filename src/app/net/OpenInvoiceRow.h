#pragma once

#include "net/JsView.h"

// One open invoice a voucher may settle.
class OpenInvoiceRow : public JsView {
    JS_MODEL(OpenInvoiceRow)
    JS_INT(id, "Id") JS_INT(iType, "IType") JS_INT(delegateId, "DelegateID") JS_INT(ageDays, "AgeDays")
    JS_TEXT_N(iDate, "IDate") JS_TEXT_N(iNum, "INum") JS_TEXT_N(book, "Book")
    JS_REAL(remaining, "Remaining")
};
