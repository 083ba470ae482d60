/*
 * Reads one listed transfer by key; the posted and pending marks are integers like the state, not
 * booleans, and the two totals are reals.
 */
#pragma once

#include "net/JsView.h"

// One row of the transfer inbox or outbox.
class TransferRow : public JsView {
    JS_MODEL(TransferRow)
    JS_INT(rid, "Rid")
    JS_TEXT_N(num, "Num") JS_TEXT_N(date, "Date") JS_TEXT_N(fUser, "FUser") JS_TEXT_N(tUser, "TUser")
    JS_INT(matCnt, "MatCnt") JS_INT(widOut, "WidOut") JS_INT(widIn, "WidIn") JS_INT(dState, "DState")
    JS_INT(isPost, "IsPost") JS_INT(isPending, "IsPending")
    JS_REAL(total, "Total") JS_REAL(totDelivery, "TotDelivery")
};
