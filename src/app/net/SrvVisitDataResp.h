#pragma once

#include "net/JsView.h"
#include "net/SrvDeptItem.h"
#include "net/SrvVisitInfo.h"

// One visit with the departments its result may be handed to.
class SrvVisitDataResp : public JsView {
    JS_MODEL(SrvVisitDataResp)
    JS_CHILD_N(SrvVisitInfo, visit, "Visit")
    JS_LIST(SrvDeptItem, depts, "Depts")
    JS_TEXT_N(message, "Message")
};
