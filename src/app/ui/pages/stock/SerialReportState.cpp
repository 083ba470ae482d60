/*
 * Keeps the filters and the result of the serial movements query and formats a row's detail line.
 * typeIndex is a position shared by typeOptions() and typeCodes, and typeSent() turns it into the
 * code that _load() sends. The totals are summed from the held rows at each call, so they cannot
 * drift from the list.
 */
#include "ui/pages/stock/SerialReportState.h"

#include "core/Clock.h"
#include "core/Fmt.h"
#include "core/L.h"
#include "data/Data.h"

const QList<qint64> SerialReportState::typeCodes{0, 20, 21, 22, 23, 31, 36, 37, 42, 43};

SerialReportState::SerialReportState()
{
    // The range starts as the current month so far: on the 17th it runs from the 1st to the 17th.
    const QDate today = Clock::now().date();
    from = QDate(today.year(), today.month(), 1);
    to = today;
}

QStringList SerialReportState::typeOptions()
{
    QStringList options{L::t("sr.allTypes")};
    // Position 0 already has its "all types" label, so the loop starts at 1. Position 1 holds code
    // 20 and gets the text of sr.t20.
    for (qsizetype i = 1; i < typeCodes.size(); ++i)
        options << L::t(QStringLiteral("sr.t%1").arg(typeCodes[i]));
    return options;
}

qint64 SerialReportState::typeSent() const
{
    // Index 3 gives 22; index 0 or one outside the list gives 0, which _load() treats as no type
    // chosen.
    return typeIndex >= 1 && typeIndex < typeCodes.size() ? typeCodes[typeIndex] : 0;
}

QCoro::Task<> SerialReportState::_load(QString serialText)
{
    const qint64 type = typeSent();
    QList<qint64> types;
    if (type >= 1)
        types << type;
    // The filters become local values before the wait, so a date picked while the read runs counts
    // only for the next query.
    const QString first = Fmt::day(QDateTime(from, QTime(0, 0)));
    const QString last = Fmt::day(QDateTime(to, QTime(0, 0)));
    const QString serial = serialText.trimmed();
    const QList<SerialReportRow> got = co_await Data::serialReport(first, last, serial, types);
    rows = got;
    loaded = true;
}

double SerialReportState::totalIn() const
{
    double total = 0;
    for (const SerialReportRow &row : rows)
        total += row.qtyIn();
    return total;
}

double SerialReportState::totalOut() const
{
    double total = 0;
    for (const SerialReportRow &row : rows)
        total += row.qtyOut();
    return total;
}

QString SerialReportState::detailOf(const SerialReportRow &row)
{
    const QString from = row.fromStock().value_or(QString());
    const QString to = row.toStock().value_or(QString());
    const QString arrow = L::lang() == QLatin1String("ar") ? QStringLiteral(" ← ") : QStringLiteral(" → ");
    // Store names are isolated so the arrow stands between them in either direction.
    // A movement with one store only names it, with no arrow left hanging.
    QString route = (L::iso(from) + arrow + L::iso(to)).trimmed();
    if (to.trimmed().isEmpty())
        route = from;
    else if (from.trimmed().isEmpty())
        route = to;
    // Blank parts are left out before joining, so a row without a price ends after its route and
    // has no separator hanging.
    QStringList parts;
    for (const QString &part : {row.serial().value_or(QString()), route, row.price().value_or(QString())})
        if (!part.trimmed().isEmpty())
            parts << part;
    return parts.join(QStringLiteral("  ·  "));
}
