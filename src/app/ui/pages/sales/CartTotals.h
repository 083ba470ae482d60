#pragma once

// The totals of the cart as the cart panel, the checkout and the saved document read them.
struct CartTotals {
    // The invoice discount amount.
    double docDis = 0;
    // The book's prices include tax.
    bool inclusive = false;
    double lineDis = 0;
    // The amount due.
    double net = 0;
    double tax = 0;
    // The sum of the line totals less the tax they contain.
    double gross = 0;
};
