/*
 * Gives the lines their shares of a document's tax total and works out from the same lines whether
 * the prices already contain the tax. Line taxes that add up to the total within a tolerance are
 * kept as they are; otherwise the total is spread in proportion to net amount times rate.
 */
#include "print/LineTaxSplit.h"

#include <algorithm>
#include <cmath>

namespace {

double netOf(const TaxLine &line)
{
    // Both percentages are taken from the full amount, so they add up instead of compounding: 100
    // with 10 and 5 percent gives 85.
    return line.amount * (1 - line.discPct / 100) - line.amount * line.docDiscPct / 100;
}

bool taxable(const TaxLine &line) { return line.itemId >= 1; }

void spreadByWeight(QList<TaxLine> &lines, double taxTotal)
{
    QList<double> weights;
    double sum = 0;
    for (const TaxLine &line : lines) {
        const double w = taxable(line) && line.taxRate > 0 ? netOf(line) * line.taxRate : 0;
        weights.append(w);
        sum += w;
    }
    // With no weight on any line, the net amounts of the taxable lines serve as weights, whatever
    // their rates.
    if (std::all_of(weights.begin(), weights.end(), [](double w) { return w == 0; })) {
        sum = 0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            weights[i] = taxable(lines[i]) ? netOf(lines[i]) : 0;
            sum += weights[i];
        }
    }
    // The test for a zero sum prevents a division by zero; the shares are then 0.
    for (qsizetype i = 0; i < lines.size(); ++i)
        lines[i].taxShare = taxTotal == 0 || sum == 0 ? 0 : weights[i] * taxTotal / sum;
}

}

bool LineTaxSplit::split(QList<TaxLine> &lines, double taxTotal)
{
    if (lines.isEmpty())
        return false;
    double inclusive = 0;
    double exclusive = 0;
    double lineTaxes = 0;
    for (const TaxLine &line : lines) {
        const double rate = line.taxRate;
        if (taxable(line) && rate > 0) {
            inclusive += netOf(line) * rate / (rate + 100);
            exclusive += netOf(line) * rate / 100;
        }
        lineTaxes += line.tax;
    }
    // One line of 110 at 10 percent holds 10 of tax if included, 11 if added, so a total of 10
    // returns true. A tie returns false.
    const bool pricesIncludeTax =
        taxTotal != 0 && std::abs(inclusive - taxTotal) < std::abs(exclusive - taxTotal);

    // The allowance grows with rounding per line; it exceeds the floor of 0.05 from nine lines on.
    const double tolerance = std::max(0.006 * double(lines.size()), 0.05);
    if (std::abs(lineTaxes - taxTotal) <= tolerance) {
        for (TaxLine &line : lines)
            line.taxShare = line.tax;
    } else {
        spreadByWeight(lines, taxTotal);
    }
    return pricesIncludeTax;
}
