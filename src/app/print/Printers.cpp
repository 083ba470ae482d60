/*
 * Lists the spooler's printers, prints a test receipt through it and turns footer text into HTML.
 * A printer travels as a prefixed id: list() builds it from the Windows name, and printTest() has
 * PrinterSettings resolve it again before sending. The footer is split into lines, escaped, and
 * its number runs isolated so that right-to-left text around them can't reorder them.
 */
#include "print/Printers.h"

#include "native/Native.h"
#include "print/EscPosJob.h"
#include "print/PrinterSettings.h"
#include "print/TestReceipt.h"
#include "print/WinSpool.h"

#include <QVariantMap>
#include <algorithm>

QCoro::Task<QList<PrinterInfo>> Printers::list()
{
    const QString defaultName = WinSpool::defaultPrinter();
    QList<PrinterInfo> entries;
    for (const QString &name : WinSpool::printers())
        entries.append({name, PrinterSettings::winPrefix + name,
                        !defaultName.isEmpty() && name.compare(defaultName, Qt::CaseInsensitive) == 0});
    // Stable, so names that differ only in case keep the spooler's order.
    std::stable_sort(entries.begin(), entries.end(), [](const PrinterInfo &a, const PrinterInfo &b) {
        if (a.isDefault != b.isDefault)
            return a.isDefault;
        return a.name.toLower() < b.name.toLower();
    });
    co_return entries;
}

QCoro::Task<bool> Printers::hasBuiltIn() { co_return false; }

QCoro::Task<InnerPrinterCheck> Printers::checkInner()
{
    const QVariantMap reply = co_await Native::sunmiConnect();
    // A reply without "ok" reads as false too and gives the default-constructed result.
    if (!reply.value("ok").toBool())
        co_return InnerPrinterCheck{};
    co_return InnerPrinterCheck{reply.value("info").toString(), true, reply.value("paperDots").toInt(),
                                reply.value("state").toInt()};
}

QCoro::Task<> Printers::printTest(QString id, int widthDots)
{
    // Read once, so the drawing and the job start from the same count.
    const int copies = PrinterSettings::copies();
    const Capture capture = co_await TestReceipt::draw(widthDots, PrinterSettings::displayName(id), copies);
    const QByteArray bytes = EscPosJob::build(capture.rgba, capture.width, capture.height, std::clamp(copies, 1, 5),
                                              PrinterSettings::cutPaper(), PrinterSettings::feedLines(),
                                              PrinterSettings::rasterMode());
    co_await WinSpool::sendRaw(PrinterSettings::winName(id), WinSpool::testDocument, bytes);
}

const QRegularExpression &Printers::_numberRun()
{
    // A run must end on a digit, plus an optional ")": "Tel +20 100-200." yields "+20 100-200" and
    // leaves the full stop outside.
    static const QRegularExpression pattern(
        QString::fromUtf8("[+(]?[0-9٠-٩۰-۹](?:[0-9٠-٩۰-۹ \\-–/.()]*[0-9٠-٩۰-۹])?\\)?"));
    return pattern;
}

namespace {

QString escaped(const QString &text)
{
    // "&" goes first; later it would escape the "&" of the new "&lt;" again.
    QString out = text;
    out.replace('&', QLatin1String("&amp;")).replace('<', QLatin1String("&lt;")).replace('>', QLatin1String("&gt;"));
    return out;
}

QString lineContent(const QString &line)
{
    QString out;
    qsizetype at = 0;
    // Matches the raw line and escapes the pieces afterwards, so the offsets fit the text being
    // cut.
    for (auto it = Printers::_numberRun().globalMatch(line); it.hasNext();) {
        const auto m = it.next();
        out += escaped(line.mid(at, m.capturedStart() - at));
        out += QLatin1String("<span dir=\"ltr\" style=\"unicode-bidi:isolate\">") + escaped(m.captured())
            + QLatin1String("</span>");
        at = m.capturedEnd();
    }
    return out + escaped(line.mid(at));
}

}

QString Printers::footerHtml(const QString &footer)
{
    QString html;
    // Blank lines at the ends are trimmed away, inner ones stay as empty rows. An empty footer
    // still splits into one empty line and gives one empty row.
    for (const QString &raw : QString(footer).remove('\r').trimmed().split('\n')) {
        const QString line = raw.trimmed();
        html += line.isEmpty() ? QStringLiteral("<div><br></div>")
                               : QLatin1String("<div dir=\"auto\">") + lineContent(line) + QLatin1String("</div>");
    }
    return html;
}
