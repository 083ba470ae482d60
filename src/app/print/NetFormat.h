#pragma once

#include "print/NetFormatException.h"

#include <QDateTime>
#include <QString>
#include <optional>

// .NET-compatible texts of numbers and dates (invariant culture) and the two
// rounding rules of all money arithmetic. Report designs come from the server
// with .NET format strings, so these follow .NET's results digit for digit.
namespace net_format {

// Rounds to `digits` decimals on the scaled double, halves away from zero.
double netRoundAway(double value, int digits);
// Rounds to a whole number, halves to even.
double netRoundEven(double value);
// Rounds to `digits` decimals on the scaled double, halves to even.
double netRound(double value, int digits);
// Rounds to `digits` decimals as a printed money format does: halves away from
// zero on the 15-digit decimal form, so 34.785 gives 34.79 where the binary
// value (34.78499...) would give 34.78. A figure printed and also encoded
// elsewhere (the ZATCA QR) is rounded with this once.
double netRoundAsShown(double value, int digits);

// The default text of a number: 15 significant digits, general form.
QString netNum(double value);
// Standard one-letter formats (N, F, P, C, E, R, G with up to two digits of
// precision) and custom formats; throws NetFormatException for another letter.
QString netFormatDouble(const QString &format, double value);
// Lenient reader of number texts ("1,234.50", "(12)", "12-", "¤5").
std::optional<double> netParseDouble(const QString &text);

// Writes a local date-time through a .NET date format ("" means "G").
// `microsecond` (0-999) fills the fraction digits beyond the milliseconds.
QString netFormatDate(const QDateTime &at, const QString &format, int microsecond = 0);
// Reads the date texts of report data as a local date-time.
std::optional<QDateTime> netParseDate(const QString &text);

}
