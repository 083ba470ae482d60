/*
 * Reads the period's figures by key. Each kind of document has a pair: an integer count and a real
 * total under the same key with Tot added, as SaleCount and SaleCountTot. A new kind needs both.
 */
#pragma once

#include "net/JsView.h"

// Document counts and totals of the period, per kind of document.
class DashboardMetrics : public JsView {
    JS_MODEL(DashboardMetrics)
    JS_INT(saleCount, "SaleCount") JS_INT(retSaleCount, "RetSaleCount") JS_INT(purchaseCount, "PurchaseCount")
    JS_INT(retPurchaseCount, "RetPurchaseCount") JS_INT(vReceiveCount, "VReceiveCount")
    JS_INT(vPaymentCount, "VPaymentCount") JS_INT(saleOrderCount, "SaleOrderCount")
    JS_REAL(saleCountTot, "SaleCountTot") JS_REAL(retSaleCountTot, "RetSaleCountTot")
    JS_REAL(purchaseCountTot, "PurchaseCountTot") JS_REAL(retPurchaseCountTot, "RetPurchaseCountTot")
    JS_REAL(vReceiveCountTot, "VReceiveCountTot") JS_REAL(vPaymentCountTot, "VPaymentCountTot")
    JS_REAL(saleOrderCountTot, "SaleOrderCountTot")
};
