#pragma once

#include "print/TaxLine.h"

#include <QList>

// Spreads a document's tax total over its lines, so that a printed line can
// show its price and total with tax even when the line taxes do not add up.
class LineTaxSplit {
public:
    // Fills every line's taxShare. True when the total fits the reading that
    // prices include tax better than the reading that tax is added to them.
    static bool split(QList<TaxLine> &lines, double taxTotal);
};
