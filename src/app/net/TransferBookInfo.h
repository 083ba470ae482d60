/*
 * Reads a transfer book's settings by key, with 1 and "A" as the fallbacks for "Prz" and "Book".
 * Two flags are packed into "Opt1", which opt1 also returns whole.
 */
#pragma once

#include "net/JsView.h"

// The settings of a transfer book.
class TransferBookInfo : public JsView {
    JS_MODEL(TransferBookInfo)
    JS_INT(cid, "Cid") JS_INT(wid, "Wid") JS_INT(widF, "WidF") JS_INT(widT, "WidT") JS_INT(brnF, "BrnF")
    JS_INT(brnT, "BrnT") JS_INT(branchId, "BranchId") JS_INT(aidDebt, "AidDebt") JS_INT(aidCredit, "AidCredit")
    JS_INT(aidRec, "AidRec") JS_INT(toUser, "ToUser") JS_INT(opt1, "Opt1")
    JS_INT_OR(prz, "Prz", 1)
    JS_TEXT_OR(book, "Book", "A")
    JS_BIT(sameUserAllowed, "Opt1", 30) JS_BIT(noPriceEdit, "Opt1", 14)
};
