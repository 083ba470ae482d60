#pragma once

#include "net/JsView.h"

// One photo taken on a visit.
class SrvPhotoRow : public JsView {
    JS_MODEL(SrvPhotoRow)
    JS_TEXT_N(fileName, "FileName") JS_TEXT_N(dt, "Dt")
};
