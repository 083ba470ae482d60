#pragma once

#include "print/TextFields.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

class AggregateMemo;

// The formula language of report designs: one left-to-right pass that computes
// while it reads. Every operand is evaluated (no short-circuit), and any
// failure makes the whole formula print "#ERR".
class ReportFormula {
public:
    // A value while computing: nothing, a number, a boolean or a text.
    using Value = std::variant<std::monostate, double, bool, QString>;

    // The value's text, "" for an empty expression, "#ERR" on any failure. Aggregates
    // over the rows are taken from the memo when one is given.
    static QString eval(const QString &expression, const TextFields &fields, const QList<TextFields> &rows,
                        AggregateMemo *memo = nullptr);

    static std::optional<double> tryNum(const Value &value);
    static double toNum(const Value &value);
    static QString toText(const Value &value);
    static bool toBool(const Value &value);

    // The local time read by "today" and "now".
    static QDateTime clock();
};

namespace report_formula {

QString netTrim(const QString &text);
QString netUpperInvariant(const QString &text);

}
