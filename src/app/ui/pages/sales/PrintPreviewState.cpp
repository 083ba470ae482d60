/*
 * Chooses the design for a document, gets its HTML and words the failures, without touching a
 * widget. The designs come from the arguments or from fetchDesigns; firstDesign then picks one,
 * beginLoad marks it as loading and htmlOf delivers the page. A local document is rendered on the
 * device from the design's layout and the document's fields, while queries and server documents
 * are rendered by the server.
 */
#include "ui/pages/sales/PrintPreviewState.h"

#include "core/L.h"
#include "data/Data.h"
#include "net/Api.h"
#include "net/HttpStatusError.h"
#include "net/NetFault.h"
#include "print/BarcodeFonts.h"
#include "print/PrintDesign.h"
#include "print/PrintError.h"
#include "print/PrintFailureText.h"
#include "print/PrinterSettings.h"
#include "print/ReportRenderer.h"
#include "ui/ErrorText.h"

namespace {

const QString starMark = QStringLiteral("★ ");

// A missing, empty or blank layout counts as none.
bool hasLayout(const PrintReportItem &design) { return !design.layoutJson().value_or(QString()).trimmed().isEmpty(); }

}

// args_ has been moved from, so the other members read args.
PrintPreviewState::PrintPreviewState(PrintPreviewArgs args_)
    : args(std::move(args_)), info(args.reports), rid(args.reportId)
{
}

// A local document is offered only designs with a layout, as the device has nothing else to render
// from. Of three designs, one with a blank layout, it gets two and a server document gets all
// three.
QList<PrintReportItem> PrintPreviewState::designs() const
{
    if (!info)
        return {};
    QList<PrintReportItem> out;
    for (const PrintReportItem &design : info->list())
        if (!isLocal() || hasLayout(design))
            out.append(design);
    return out;
}

// The order is the adopted design, the default one, then the first offered. With 5 and 8 offered,
// 8 the default and 12 adopted, a server document takes 12 and a local one 8. A result of 0 or
// less means there is none.
qint64 PrintPreviewState::firstDesign() const
{
    const qint64 adopted = info ? info->adopted() : 0;
    const QList<PrintReportItem> offered = designs();
    const auto listed = [&offered](qint64 id) {
        return std::any_of(offered.begin(), offered.end(), [id](const PrintReportItem &d) { return d.rid() == id; });
    };
    // The server renders any design it names, listed or not; the device only those it holds.
    if (adopted > 0 && (!isLocal() || listed(adopted)))
        return adopted;
    for (const PrintReportItem &design : offered)
        if (design.isDefault())
            return design.rid();
    if (!offered.isEmpty())
        return offered.first().rid();
    return isLocal() ? 0 : adopted;
}

// A query marks its default design, a document the adopted one.
QString PrintPreviewState::star(const PrintReportItem &design) const
{
    if (isQuery())
        return design.isDefault() ? starMark : QString();
    const qint64 adopted = info ? info->adopted() : 0;
    return design.rid() == adopted ? starMark : QString();
}

QString PrintPreviewState::reportName(qint64 id) const
{
    // Searches the full list, not designs(), and falls back to a numbered label for an adopted
    // design that is not listed.
    for (const PrintReportItem &design : info ? info->list() : QList<PrintReportItem>())
        if (design.rid() == id)
            return star(design) + design.name();
    return L::f(QStringLiteral("prn.repNo"), {id});
}

QString PrintPreviewState::title() const
{
    if (isQuery())
        return args.title;
    return L::t(QStringLiteral("prn.title")) + QStringLiteral(" — ") + args.title;
}

QString PrintPreviewState::subtitle() const { return rid < 1 ? QString() : reportName(rid); }

// The first answer is kept, so changing the printer setting while the page is open has no effect
// on it. The setting is not read when the arguments already ask for direct printing.
bool PrintPreviewState::direct()
{
    if (!direct_)
        direct_ = args.direct || PrinterSettings::printDirect();
    return *direct_;
}

// Clearing ready blocks printing until the new page is drawn. rid changes at once, so the subtitle
// names the new design while it loads; html keeps the old document.
int PrintPreviewState::beginLoad(qint64 id)
{
    busy = true;
    error.clear();
    ready = false;
    rid = id;
    return ++loads_;
}

QCoro::Task<> PrintPreviewState::fetchDesigns() { info = co_await Data::printReports(args.tp, args.propId); }

// Gives no value only when a local document's design is not among those offered; server failures
// are thrown.
QCoro::Task<std::optional<QString>> PrintPreviewState::htmlOf(qint64 id) const
{
    if (isLocal()) {
        const std::optional<PrintReportItem> design = designOf(id);
        if (!design)
            co_return std::nullopt;
        co_await BarcodeFonts::ensureLoaded();
        const QString page = renderLocal(*design);
        co_return page;
    }
    if (isQuery()) {
        const QString page = co_await Api::printQueryHtml(id, *args.query);
        co_return page;
    }
    const QString page = co_await Api::printHtml(id, args.docId, args.tp);
    co_return page;
}

std::optional<PrintReportItem> PrintPreviewState::designOf(qint64 id) const
{
    for (const PrintReportItem &design : designs())
        if (design.rid() == id)
            return design;
    return std::nullopt;
}

// Reads args.localDoc unchecked, so it may be called only for a local document.
QString PrintPreviewState::renderLocal(const PrintReportItem &design) const
{
    // A field of the document wins over a scalar of the book with the same name.
    TextFields fields;
    if (info)
        for (const auto &[key, value] : info->scalars())
            fields.set(key, value);
    for (const auto &[key, value] : args.localDoc->fields.entries())
        fields.set(key, value);
    const bool arabic = L::lang() == QLatin1String("ar");
    return ReportRenderer::render(PrintDesign::fromItem(design), fields, args.localDoc->rows, arabic, args.title);
}

// Needs a non-null error. A network fault and a 404 have texts of their own; another status, such
// as 500, falls through to the general text with the error's details appended.
QString PrintPreviewState::failText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const NetFault &) {
        return L::t(QStringLiteral("prn.offline"));
    } catch (const HttpStatusError &e) {
        if (e.status == 404)
            return L::t(QStringLiteral("prn.serverOld"));
    } catch (...) {
    }
    return L::t(QStringLiteral("prn.loadFail")) + ErrorText::of(error);
}

// Only a PrintError is explained in detail; anything else gets the general text, and the page logs
// the failure itself.
QString PrintPreviewState::printFailText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const PrintError &e) {
        return PrintFailureText::of(e);
    } catch (...) {
    }
    return L::t(QStringLiteral("prn.printFail"));
}
