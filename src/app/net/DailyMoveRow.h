/*
 * Reads one movement by key; Num and Date are text, so "10" sorts before "9".
 */
#pragma once

#include "net/JsView.h"

// One document of the daily movements.
class DailyMoveRow : public JsView {
    JS_MODEL(DailyMoveRow)
    JS_INT(tp, "Tp")
    JS_TEXT_N(typeName, "TypeName") JS_TEXT_N(num, "Num") JS_TEXT_N(date, "Date") JS_TEXT_N(doc, "Doc")
    JS_TEXT_N(branch, "Branch")
    JS_REAL(net, "Net")
    JS_BOOL(isDelete, "IsDelete")
};
