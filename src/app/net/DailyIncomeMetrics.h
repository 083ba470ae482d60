/*
 * Reads five amounts of the day's income by key, as real numbers.
 */
#pragma once

#include "net/JsView.h"

// The day's income.
class DailyIncomeMetrics : public JsView {
    JS_MODEL(DailyIncomeMetrics)
    JS_REAL(sale, "Sale") JS_REAL(saleRet, "SaleRet") JS_REAL(saleCash, "SaleCash") JS_REAL(visa, "Visa")
    JS_REAL(remaining, "Remaining")
};
