#pragma once

#include "net/PosItem.h"

// The item found for a scanned unit code, with the quantity the code stands for.
class UnitScanItem : public PosItem {
public:
    explicit UnitScanItem(Js view) : PosItem(view), quant_(view.d(u"GetQuant")) {}
    double getQuant() const { return quant_; }

private:
    double quant_;
};
