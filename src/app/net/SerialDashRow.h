/*
 * Gives typed access by key to one stocked unit and the purchase and sale details around it.
 */
#pragma once

#include "net/JsView.h"

// One serial-numbered unit in stock; its price stays the server's text.
class SerialDashRow : public JsView {
    // The cost is read as a real but the price as text, so comparing them needs a conversion.
    // "IsHide" and "IsBlocked" are read as integers, not booleans.
    JS_MODEL(SerialDashRow)
    JS_INT(id, "Id") JS_INT(mid, "Mid")
    JS_TEXT_N(name, "Name") JS_TEXT_N(serial, "Serial") JS_TEXT_N(price, "Price")
    JS_REAL(cost, "Cost")
    JS_TEXT_N(size, "Size")
    JS_INT(sizeId, "SizeId")
    JS_TEXT_N(color, "Color")
    JS_INT(colorId, "ColorId") JS_INT(loc, "Loc")
    JS_TEXT_N(supplier, "Supplier") JS_TEXT_N(buyNum, "BuyNum")
    JS_INT(isHide, "IsHide") JS_INT(isBlocked, "IsBlocked") JS_INT(oid, "Oid")
    JS_TEXT_N(iNum, "INum") JS_TEXT_N(oDate, "ODate")
    JS_INT(oDays, "ODays")
    JS_TEXT_N(agent, "Agent") JS_TEXT_N(phone, "Phone") JS_TEXT_N(note, "Note")
};
