#pragma once

#include "net/BookDefaults.h"

#include <QHash>
#include <optional>

// One book's rate rule with the base prices of its items: prices converted
// by the book's exchange rate and raised by its percentage.
class RatePricing {
public:
    struct Base {
        double price = 0.0;
        // The exchange rate the base price was recorded at; 0 when unknown.
        double rate = 0.0;
    };
    using Bases = QHash<qint64, Base>;

    // 1 cost, 2 average, 3 last purchase, 4 sale, 5 special price.
    qint64 mode = 0;
    double pct = 0.0;
    double ref = 0.0;
    double main = 0.0;
    int decimals = 2;
    std::optional<Bases> prices;

    // Nothing when the book has no rate rule.
    static std::optional<RatePricing> of(const BookDefaults &book, std::optional<Bases> prices);

    // The price in the chosen unit, or nothing when the rule cannot give one.
    // `ownPrice` is the item's own price in that unit; `factor` its base units per unit.
    std::optional<double> price(qint64 itemId, double factor, double ownPrice) const;
    double baseRateOf(qint64 itemId) const;
    bool basesMissing() const;

private:
    const Base *_entry(qint64 itemId) const;
};
