#pragma once

#include "net/JsView.h"

// One line of a source invoice. A factor or unit of 0 or less counts as 1.
class ReturnLineRow : public JsView {
    JS_MODEL(ReturnLineRow)
    JS_INT(getMID, "GetMID") JS_INT(getUID, "GetUID")
    JS_TEXT_N(getANa, "GetANa") JS_TEXT_N(getENa, "GetENa") JS_TEXT_N(getUANa, "GetUANa")
    JS_TEXT_N(getCode, "GetCode") JS_TEXT_N(getNum, "GetNum")
    JS_REAL(getPrice, "GetPrice") JS_REAL(getQuant, "GetQuant")
        double getCu() const { return atLeastOne(js.d(u"GetCu")); }
        double getUnit() const { return atLeastOne(js.d(u"GetUnit")); }

    private:
        static double atLeastOne(double value) { return value > 0 ? value : 1.0; }
};
