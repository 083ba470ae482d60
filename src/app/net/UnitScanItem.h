#pragma once

#include "net/PosItem.h"

// The item found for a scanned unit code, with the quantity the code stands for.
class UnitScanItem : public PosItem {
public:
    explicit UnitScanItem(Js view) : PosItem(std::move(view)) {}
    JS_REAL(getQuant, "GetQuant")
};
