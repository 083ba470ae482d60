#pragma once

#include "net/JsView.h"

// The signed-in user: ids of user, branch, store and delegate, work mode (1: online only), support and
// administrator flags.
class UserInfo : public JsView {
    JS_MODEL(UserInfo)
    JS_INT(uid, "Uid") JS_INT(branchId, "BranchId") JS_INT(stockId, "StockId") JS_INT(delegateId, "DelegateId")
    JS_INT(workMode, "WorkMode")
    JS_TEXT(name, "Name") JS_TEXT(storeName, "StoreName") JS_TEXT(phone, "Phone")
    JS_TEXT(delegatePhone, "DelegatePhone")
    JS_BOOL(isSupport, "IsSupport") JS_BOOL(isAdmin, "IsAdmin")
};
