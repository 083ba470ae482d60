#pragma once

#include "net/JsView.h"

// One visit in the technician's list. The setters write into the shared object.
class SrvVisitRow : public JsView {
    JS_MODEL(SrvVisitRow)
    JS_INT(visID, "VisID")
    JS_TEXT_N(visNo, "VisNo") JS_TEXT_N(custName, "CustName") JS_TEXT_N(siteName, "SiteName")
    JS_TEXT_N(devName, "DevName") JS_TEXT_N(planDate, "PlanDate")
    JS_INT(status, "Status")
    JS_TEXT_N(statusText, "StatusText") JS_TEXT_N(typeText, "TypeText") JS_TEXT_N(planWindow, "PlanWindow")
    void status(qint64 value) const { js.set(u"Status", value); }
    void statusText(const QString &value) const { js.set(u"StatusText", value); }
};
