#pragma once

#include "net/JsView.h"

// One catalogue item in one unit. "GetANa" holds the name in the interface language (the server API
// swaps it with "GetENa").
class PosItem : public JsView {
    JS_MODEL(PosItem)
    JS_INT(getMID, "GetMID") JS_INT(getUID, "GetUID") JS_INT(getClassTax, "GetClassTax")
    JS_TEXT_N(getNum, "GetNum") JS_TEXT_N(getCode, "GetCode") JS_TEXT_N(getANa, "GetANa") JS_TEXT_N(getENa, "GetENa")
    JS_TEXT_N(getUnitName, "GetUnitName") JS_TEXT_N(getFoto, "GetFoto")
    JS_REAL(getPrice, "GetPrice") JS_REAL(getSalePrice, "GetSalePrice") JS_REAL(getMatBalance, "GetMatBalance")
    JS_REAL(getTaxRateLn, "GetTaxRateLn")
    JS_REAL_OR(getCu, "GetCu", 1.0) JS_REAL_OR(getUnit, "GetUnit", 1.0)
};
