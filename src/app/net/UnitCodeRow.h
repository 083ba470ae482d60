#pragma once

#include "net/JsView.h"

// One unit code of an item. A factor or quantity of 0 or less counts as 1.
class UnitCodeRow : public JsView {
    JS_MODEL(UnitCodeRow)
    JS_TEXT_N(c, "C")
    JS_INT(k, "K") JS_INT(n, "N") JS_INT(u, "U")
    JS_TEXT_N(uN, "UN")
    JS_REAL(p, "P")
        double r() const { return atLeastOne(js.d(u"R")); }
        double q() const { return atLeastOne(js.d(u"Q")); }

    private:
        static double atLeastOne(double value) { return value > 0 ? value : 1.0; }
};
