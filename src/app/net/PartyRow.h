/*
 * Maps one record's JSON keys to typed accessors: Aid and Mid as integers, the names, contact
 * details and tax number as texts, balances as reals.
 */
#pragma once

#include "net/JsView.h"

// One customer or supplier of the customer list.
class PartyRow : public JsView {
    JS_MODEL(PartyRow)
    JS_INT(aid, "Aid") JS_INT(mid, "Mid")
    JS_TEXT_N(no, "No") JS_TEXT_N(arName, "ArName") JS_TEXT_N(enName, "EnName") JS_TEXT_N(phone, "Phone")
    JS_TEXT_N(mobile, "Mobile") JS_TEXT_N(email, "Email") JS_TEXT_N(taxNum, "TaxNum") JS_TEXT_N(accNo, "AccNo")
    JS_TEXT_N(address, "Address") JS_TEXT_N(city, "City")
    JS_REAL(accBalance, "AccBalance") JS_REAL(balance, "Balance")
};
