#pragma once

#include "net/JsView.h"

// One customer account offered by the customer picker.
class CustRow : public JsView {
    JS_MODEL(CustRow)
    JS_INT(aid, "Aid") JS_INT(mid, "Mid")
    JS_TEXT_N(code, "Code") JS_TEXT_N(name, "Name") JS_TEXT_N(phone, "Phone") JS_TEXT_N(email, "Email")
    JS_REAL(accBalance, "AccBalance")
    // None when the server sent no limit.
    std::optional<double> creditLimit() const
    {
        return js[u"CreditLimit"].isNull() ? std::nullopt : std::optional<double>(js.d(u"CreditLimit"));
    }
};
