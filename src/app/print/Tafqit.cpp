/*
 * Spells an amount as words by splitting it into whole units and subunits, then each number into
 * groups of three digits. amount() rounds, checks the range and picks the sentence; _enWords() and
 * _arWords() cut a number into billions, millions, thousands and the rest, and the under-1000
 * helpers read the tables. Arabic adds two rules to this path: the scale noun changes with its
 * count, and the last group takes the gender of the thing counted.
 */
#include "print/Tafqit.h"

#include "core/Errors.h"
#include "print/NetFormat.h"

#include <QStringList>
#include <cmath>

namespace {

// Indexed by the number itself up to 19. Entry 0 is empty so that a round hundred adds no word
// after it.
const char *const _enUnits[] = {"",        "ONE",     "TWO",       "THREE",    "FOUR",
                                "FIVE",    "SIX",     "SEVEN",     "EIGHT",    "NINE",
                                "TEN",     "ELEVEN",  "TWELVE",    "THIRTEEN", "FOURTEEN",
                                "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
// Indexed by the tens digit; the first two are empty because numbers below 20 come from the units
// table.
const char *const _enTens[] = {"", "", "TWENTY", "THIRTY", "FORTY", "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY"};

const char *const _arHundreds[] = {"",         "مائة",    "مائتان",   "ثلاثمائة",  "أربعمائة",
                                   "خمسمائة", "ستمائة", "سبعمائة", "ثمانمائة", "تسعمائة"};
const char *const _arUnits[] = {"",           "واحد",       "اثنان",      "ثلاثة",       "أربعة",
                                "خمسة",       "ستة",        "سبعة",       "ثمانية",      "تسعة",
                                "عشرة",       "أحد عشر",    "اثنا عشر",   "ثلاثة عشر",   "أربعة عشر",
                                "خمسة عشر",   "ستة عشر",    "سبعة عشر",   "ثمانية عشر",  "تسعة عشر"};
// The forms counting a feminine noun (هللة); the ones above count a masculine one (ريال, فلس).
const char *const _arUnitsFeminine[] = {"",          "واحدة",      "اثنتان",     "ثلاث",        "أربع",
                                        "خمس",       "ست",         "سبع",        "ثماني",       "تسع",
                                        "عشر",       "إحدى عشرة",  "اثنتا عشرة", "ثلاث عشرة",   "أربع عشرة",
                                        "خمس عشرة",  "ست عشرة",    "سبع عشرة",   "ثماني عشرة",  "تسع عشرة"};
const char *const _arTens[] = {"", "", "عشرون", "ثلاثون", "أربعون", "خمسون", "ستون", "سبعون", "ثمانون", "تسعون"};
// Two hundred before the noun it counts loses its nun: مائتا ألف.
const char *const _arTwoHundredBefore = "مائتا";

// The limits follow from the tables: the billions group is not reduced modulo 1000, so it reaches
// 999 in Arabic, where the hundreds table ends at 9, and 1999 in English, where the hundreds are
// read from the units table, which ends at 19.
constexpr long long _billion = 1000000000LL;
constexpr long long _arLimit = 1000000000000LL;
constexpr long long _enLimit = 2000000000000LL;

QString _u(const char *text) { return QString::fromUtf8(text); }

// Arabic names of a feminine thing end in taa marbuta (هللة, بيسة); فلس and قرش do not.
bool _isFeminine(const QString &name) { return name.trimmed().endsWith(QChar(0x0629)); }

// Past 10^308 the scale is infinite; the cap only bounds the loop.
double _scale(int digits)
{
    double scale = 1.0;
    for (int i = 0; i < std::min(digits, 400); ++i)
        scale *= 10.0;
    return scale;
}

}

QString Tafqit::amount(const QString &currency, const QString &subunit, int subunitDigits, bool isArabic,
                       double value)
{
    if (!std::isfinite(value))
        throw ArgumentError(QStringLiteral("The amount is not a number"));
    // The sign is dropped, so -5 and 5 give the same words.
    const double magnitude = std::fabs(value);
    const int digits = subunitDigits < 1 ? 2 : subunitDigits;
    const double r = net_format::netRound(magnitude, digits);
    const double wholePart = std::trunc(r);
    // The product can fall just short of the whole number, as 0.29 * 100 gives 28.999999999999996;
    // rounding yields 29 where a plain cast would yield 28.
    const double subPart = net_format::netRoundEven((r - wholePart) * _scale(digits));
    const double limit = double(isArabic ? _arLimit : _enLimit);
    // Written as negated comparisons so that NaN is refused too. This must come before the casts,
    // which are undefined for values that long long cannot hold.
    if (!(wholePart < limit) || !(subPart < limit))
        throw ArgumentError(QStringLiteral("The amount is too large to put into words"));
    const auto whole = (long long)wholePart;
    const auto sub = (long long)subPart;
    QString text;
    // With whole units the subunit part is added only when it is not zero: 1234.5 in two digits
    // gives ONE THOUSAND TWO HUNDRED THIRTY-FOUR and FIFTY, and 7 gives SEVEN alone. Below one
    // unit the sentence names the subunit count by itself, so 0 reads as ZERO subunits.
    if (whole > 0) {
        const QString subText = sub < 1 ? QString()
                                        : (isArabic ? _u(" و ") : QStringLiteral(" and "))
                + subunitWords(sub, subunit, isArabic) + " " + subunit;
        if (isArabic)
            text = _u("فقط : ") + _arWords(whole, false) + " " + currency + subText;
        else
            text = currency + " : " + _enWords(whole) + subText + " ONLY";
    } else if (isArabic) {
        text = _u("فقط ") + subunitWords(sub, subunit, true) + " " + subunit;
    } else {
        text = currency + " " + _enWords(sub) + " " + subunit + " ONLY";
    }
    return text.trimmed();
}

// Arabic words come in the masculine here; the feminine forms are reached through subunitWords().
QString Tafqit::words(long long n, bool isArabic) { return isArabic ? _arWords(n, false) : _enWords(n); }

QString Tafqit::subunitWords(long long n, const QString &subunit, bool isArabic)
{
    return isArabic ? _arWords(n, _isFeminine(subunit)) : _enWords(n);
}

QString Tafqit::_enWords(long long n)
{
    if (n < 0 || n >= _enLimit)
        throw ArgumentError(QStringLiteral("No English words for %1").arg(n));
    if (n == 0)
        return QStringLiteral("ZERO");
    // The first group may pass 999: 1234000000000 gives 1234 and reads TWELVE HUNDRED THIRTY-FOUR
    // BILLION.
    const long long groups[] = {n / _billion, n / 1000000 % 1000, n / 1000 % 1000, n % 1000};
    const char *const scales[] = {" BILLION", " MILLION", " THOUSAND", ""};
    QStringList parts;
    for (int i = 0; i < 4; ++i)
        if (groups[i] != 0)
            parts.append(_enUnder1000(int(groups[i])) + QLatin1String(scales[i]));
    return parts.join(' ');
}

// Accepts up to 1999 despite its name, since n / 100 may be as high as 19. 342 gives THREE HUNDRED
// FORTY-TWO.
QString Tafqit::_enUnder1000(int n)
{
    QString text;
    if (n >= 100) {
        text = QLatin1String(_enUnits[n / 100]) + QLatin1String(" HUNDRED");
        if (n % 100 != 0)
            text += ' ';
    }
    const int rest = n % 100;
    if (rest < 20) {
        text += QLatin1String(_enUnits[rest]);
    } else {
        text += QLatin1String(_enTens[rest / 10]);
        if (rest % 10 != 0)
            text += '-' + QLatin1String(_enUnits[rest % 10]);
    }
    return text;
}

// The gender applies to the last group alone, because the groups before it count the masculine
// scale nouns. 1234 joins ألف with مائتان وأربعة وثلاثون.
QString Tafqit::_arWords(long long n, bool feminine)
{
    if (n < 0 || n >= _arLimit)
        throw ArgumentError(QStringLiteral("No Arabic words for %1").arg(n));
    if (n == 0)
        return _u("صفر");
    QStringList parts;
    if (const int billions = int(n / _billion))
        parts.append(_arScale(billions, _u("مليار"), _u("ملياران"), _u("مليارات")));
    if (const int millions = int(n / 1000000 % 1000))
        parts.append(_arScale(millions, _u("مليون"), _u("مليونان"), _u("ملايين")));
    if (const int thousands = int(n / 1000 % 1000))
        parts.append(_arScale(thousands, _u("ألف"), _u("ألفان"), _u("آلاف")));
    if (const int rest = int(n % 1000))
        parts.append(_arUnder1000(rest, feminine));
    return parts.join(_u(" و"));
}

// One and two are said by the noun itself, without a number. From 3 to 10 the noun is plural,
// above that singular: 5 gives خمسة آلاف and 15 gives خمسة عشر ألف.
QString Tafqit::_arScale(int n, const QString &singular, const QString &dual, const QString &plural)
{
    if (n == 1)
        return singular;
    if (n == 2)
        return dual;
    const QString count = n == 200 ? _u(_arTwoHundredBefore) : _arUnder1000(n, false);
    return count + " " + (n <= 10 ? plural : singular);
}

QString Tafqit::_arUnder1000(int n, bool feminine)
{
    const char *const *units = feminine ? _arUnitsFeminine : _arUnits;
    QStringList parts;
    if (n >= 100)
        parts.append(_u(_arHundreds[n / 100]));
    const int rest = n % 100;
    // Arabic puts the units before the tens, so 25 is خمسة وعشرون, or خمس وعشرون in the feminine.
    // Numbers from 1 to 19 are single table entries.
    if (rest > 19) {
        if (rest % 10 != 0)
            parts.append(_u(units[rest % 10]));
        parts.append(_u(_arTens[rest / 10]));
    } else if (rest > 0) {
        parts.append(_u(units[rest]));
    }
    return parts.join(_u(" و"));
}
