#pragma once

#include <QString>

// Amounts in words for printed totals: led by "فقط" in Arabic, closed by
// " ONLY" in English. In Arabic the count of the subunit takes the gender of
// its name. Throws ArgumentError for an amount beyond the word tables
// (10^12 in Arabic, 2 × 10^12 in English) or one that is not finite.
class Tafqit {
public:
    static QString amount(const QString &currency, const QString &subunit, int subunitDigits, bool isArabic,
                          double value);
    static QString words(long long n, bool isArabic);

private:
    static QString subunitWords(long long n, const QString &subunit, bool isArabic);
    static QString _arWords(long long n, bool feminine);
    static QString _enWords(long long n);
    static QString _arUnder1000(int n, bool feminine);
    static QString _enUnder1000(int n);
    static QString _arScale(int n, const QString &singular, const QString &dual, const QString &plural);
};
