#pragma once

#include "net/JsView.h"

// One line of an account statement; the amounts are the server's own texts.
class LedgerRow : public JsView {
    JS_MODEL(LedgerRow)
    JS_INT(getID, "GetID") JS_INT(getIID, "GetIID") JS_INT(getTP, "GetTP") JS_INT(getPropId, "GetPropId")
    JS_TEXT_N(getDate, "GetDate") JS_TEXT_N(getNumber, "GetNumber") JS_TEXT_N(getTransType, "GetTransType")
    JS_TEXT_N(getAccOpposite, "GetAccOpposite") JS_TEXT_N(getStatment, "GetStatment") JS_TEXT_N(getNote, "GetNote")
    JS_TEXT_N(getDebit, "GetDebit") JS_TEXT_N(getCredit, "GetCredit") JS_TEXT_N(getBalance, "GetBalance")
};
