#pragma once

#include "net/JsView.h"
#include "net/BranchItem.h"
#include "net/MenuInfo.h"
#include "net/PermInfo.h"
#include "net/UserInfo.h"

// The answer of the sign-in; the whole object is also the offline sign-in snapshot.
class LoginResponse : public JsView {
    JS_MODEL(LoginResponse)
    JS_BOOL(ok, "ok")
    JS_TEXT_N(message, "Message")
    JS_CHILD(UserInfo, user, "User") JS_CHILD(PermInfo, perms, "Perms") JS_CHILD(MenuInfo, menu, "Menu")
    JS_LIST(BranchItem, branches, "Branches")
    // The start of the financial year as the server wrote it.
    std::optional<QString> yearStart() const { return js.o(u"Year").sn(u"Start"); }
};
