/*
 * Wraps a reply whose "Rows" entries are read as SrvVisitRow views.
 */
#pragma once

#include "net/JsView.h"
#include "net/SrvVisitRow.h"

// The technician's visits.
class SrvVisitsResp : public JsView {
    JS_MODEL(SrvVisitsResp)
    JS_LIST(SrvVisitRow, rows, "Rows")
};
