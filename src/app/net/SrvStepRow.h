#pragma once

#include "net/JsView.h"

// One work step; a step number below 1 means "number it by its place".
class SrvStepRow : public JsView {
    JS_MODEL(SrvStepRow)
    JS_INT(stepID, "StepID") JS_INT(stepNo, "StepNo")
    JS_TEXT_N(name, "Name")
    JS_BOOL(needPhoto, "NeedPhoto") JS_BOOL(isDone, "IsDone")
    JS_TEXT_N(note, "Note")
};
