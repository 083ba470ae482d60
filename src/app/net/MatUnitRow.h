/*
 * Reads one unit's fields from JSON, and can also build such a row locally under the same keys its
 * accessors read.
 */
#pragma once

#include "net/JsView.h"

// One unit of an item.
class MatUnitRow : public JsView {
    JS_MODEL(MatUnitRow)
    JS_INT(uid, "Uid")
    JS_TEXT_N(name, "Name")
    JS_REAL(cu, "Cu") JS_REAL(price, "Price")
    static MatUnitRow from(qint64 uid, const std::optional<QString> &name, double cu, double price)
    {
        return MatUnitRow(Js::build({{"Uid", uid}, {"Name", name}, {"Cu", cu}, {"Price", price}}));
    }
};
