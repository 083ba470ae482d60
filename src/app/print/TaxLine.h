#pragma once

#include <QtGlobal>

// One document line as the tax split weighs it.
struct TaxLine {
    double tax = 0;
    // Price times quantity, rounded to 2 decimals.
    double amount = 0;
    double discPct = 0;
    double docDiscPct = 0;
    double taxRate = 0;
    // Lines of an item id below 1 take no weighted share.
    qint64 itemId = 0;
    // Output: the line's share of the document's tax total.
    double taxShare = 0;
};
