#pragma once

#include "net/JsView.h"

// One entry of the customer visit log; a negative id is a visit still queued on the device.
class VisitRow : public JsView {
    JS_MODEL(VisitRow)
    JS_INT(vid, "Vid") JS_INT(state, "State")
    JS_TEXT_N(vDate, "VDate") JS_TEXT_N(location, "Location") JS_TEXT_N(note, "Note")
};
