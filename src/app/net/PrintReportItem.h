#pragma once

#include "net/JsView.h"

// One report design of a book, with its paper and margins in millimetres.
class PrintReportItem : public JsView {
    JS_MODEL(PrintReportItem)
    JS_INT(rid, "Rid") JS_INT(orientation, "Orientation")
    JS_TEXT(name, "Name")
    JS_TEXT_OR(paperSize, "PaperSize", "A4")
    JS_BOOL(isDefault, "IsDefault")
    JS_TEXT_N(layoutJson, "LayoutJson")
    JS_REAL_OR(marginTop, "MarginTop", 10.0) JS_REAL_OR(marginBottom, "MarginBottom", 10.0)
    JS_REAL_OR(marginLeft, "MarginLeft", 10.0) JS_REAL_OR(marginRight, "MarginRight", 10.0)
};
