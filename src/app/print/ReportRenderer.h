#pragma once

#include "print/PrintDesign.h"
#include "print/ReportLayout.h"
#include "print/TextFields.h"

#include <QList>
#include <QString>
#include <optional>

class AggregateMemo;
class JsonValue;

// Turns one report design and one document's data into a single
// self-contained HTML page: every sheet one after the other, the design's
// bands repeated by their print rules and the detail rows paged over the
// sheets; fonts and images travel inside as data URIs. Stateless.
class ReportRenderer {
public:
    // Raises NetFormatException for a format that the number or date formatter rejects.
    static QString render(const PrintDesign &design, const TextFields &fields, const QList<TextFields> &rows,
                          bool isArabic, const QString &title);

    // A missing, blank or bad layout gives the empty layout; never raises.
    static ReportLayout _parse(const std::optional<QString> &layoutJson);

    // The value formatted by a number or date format; unchanged when either is empty or it is neither.
    static QString fmt(const QString &value, const QString &format);
    // Fields that get the money format when their element has none.
    static bool _isMoney(const QString &binding);
    // The text of one element at one place; formulas take their aggregates from the render's memo.
    static QString _val(const ReportLayout::Element &el, const TextFields &fields, const QList<TextFields> &rows,
                        AggregateMemo *memo = nullptr);
    // The height a detail row needs for its text, starting from the band's height.
    static double _estRowH(const ReportLayout &layout, const TextFields &fields, const QList<TextFields> &rows,
                           double bandHeight, AggregateMemo *memo = nullptr);
    static QString _elStyle(const ReportLayout::Element &el, bool isArabic, bool wrap);
    // The style of the grey centre text under an item name.
    static QString _xcSubStyle(const ReportLayout::Element &el, bool isArabic);
    // One band with its elements; nothing for a missing or invisible band.
    static QString _band(const ReportLayout &layout, const QString &name, const TextFields &fields, bool isArabic,
                         const QList<TextFields> &rows, AggregateMemo &memo, double heightOverride = 0,
                         bool wrap = false);
};

namespace report_renderer {

QString htmlEncode(const std::optional<QString> &text);

// Layout value readers; a JSON null counts as missing. Raise BadLayout for a value of another type.
double _num(const JsonValue &value);
qint64 _int(const JsonValue &value);
bool _bool(const JsonValue &value, bool fallback);
std::optional<QString> _str(const JsonValue &value);

}
