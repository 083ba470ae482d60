#pragma once

#include "net/JsView.h"
#include "net/TransferUserItem.h"

// The users a transfer may be addressed to.
class TransferUsersInfo : public JsView {
    JS_MODEL(TransferUsersInfo)
    JS_LIST(TransferUserItem, users, "Users")
};
