/*
 * Gives typed access by key to one movement, with the quantities in and out as separate reals and
 * the price as text.
 */
#pragma once

#include "net/JsView.h"

// One movement of a serial-numbered item.
class SerialReportRow : public JsView {
    JS_MODEL(SerialReportRow)
    JS_TEXT_N(iNum, "INum") JS_TEXT_N(date, "Date") JS_TEXT_N(serial, "Serial") JS_TEXT_N(price, "Price") JS_TEXT_N(itemName, "ItemName") JS_TEXT_N(typeTxt, "TypeTxt")
    JS_TEXT_N(fromStock, "FromStock") JS_TEXT_N(toStock, "ToStock")
    JS_REAL(qtyIn, "QtyIn") JS_REAL(qtyOut, "QtyOut")
};
