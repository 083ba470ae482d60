/*
 * Turns a book's rate rule into item prices. The factory copies the rule's numbers; pricing then
 * picks a base, converts it by the ratio of the main rate to the rate the base belongs to, adds
 * the percentage and rounds. A base or result that is not above zero gives nothing, not a zero
 * price.
 */
#include "data/RatePricing.h"

#include "core/Rounding.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 salePriceMode = 4;

bool usesOwnRate(qint64 mode) { return mode >= 1 && mode <= 3; }

}

std::optional<RatePricing> RatePricing::of(const BookDefaults &book, std::optional<Bases> prices)
{
    const qint64 basis = book.rateBase();
    if (basis == 0)
        return std::nullopt;
    RatePricing rule;
    rule.mode = basis;
    rule.pct = book.ratePct();
    rule.ref = book.rateRef();
    rule.main = book.mainRate();
    // Held to 2..6: a book value of 0 gives 2 decimals, 9 gives 6.
    rule.decimals = int(std::clamp<qint64>(book.fld2(), 2, 6));
    rule.prices = std::move(prices);
    return rule;
}

const RatePricing::Base *RatePricing::_entry(qint64 itemId) const
{
    if (!prices)
        return nullptr;
    const auto found = prices->constFind(itemId);
    return found == prices->cend() ? nullptr : &*found;
}

double RatePricing::baseRateOf(qint64 itemId) const
{
    // Modes 1 to 3 prefer the rate stored with the item; an absent item or a rate of 0 falls back
    // to the book's reference rate.
    if (usesOwnRate(mode)) {
        const Base *entry = _entry(itemId);
        if (entry && entry->rate > 0)
            return entry->rate;
    }
    return ref;
}

std::optional<double> RatePricing::price(qint64 itemId, double factor, double ownPrice) const
{
    double base = 0.0;
    if (mode == salePriceMode) {
        // Already the price of the chosen unit: the factor does not apply.
        base = ownPrice;
    } else {
        const Base *entry = _entry(itemId);
        if (!entry)
            return std::nullopt;
        base = entry->price;
        if (base > 0 && factor > 0)
            base *= factor;
    }
    // Written as a negated comparison so that NaN is refused along with zero and negatives.
    if (!(base > 0))
        return std::nullopt;
    const double from = baseRateOf(itemId);
    // Main 150 over a rate of 100 gives 1.5, so base 10 with pct 10 becomes 10 * 1.5 * 1.1 = 16.5.
    // A rate of zero or less on either side skips the conversion.
    const double conversion = main > 0 && from > 0 ? main / from : 1.0;
    const double result = base * conversion * (1.0 + pct / 100.0);
    if (!std::isfinite(result) || !(result > 0))
        return std::nullopt;
    return rounding::awayFromZero(result, decimals);
}

bool RatePricing::basesMissing() const { return mode != salePriceMode && !prices; }
