#pragma once

#include "net/JsView.h"
#include "net/BookItem.h"

// For each kind of document, the books the user may use.
class MenuInfo : public JsView {
    JS_MODEL(MenuInfo)
    JS_LIST(BookItem, sale, "Sale") JS_LIST(BookItem, saleRet, "SaleRet") JS_LIST(BookItem, orders, "Orders")
    JS_LIST(BookItem, pay, "Pay") JS_LIST(BookItem, take, "Take") JS_LIST(BookItem, transfer, "Transfer")
};
