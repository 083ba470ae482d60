/*
 * Lists the print queues of a CUPS server and sends raw bytes to one of them. Sending first checks
 * that the queue exists and that its state allows printing, then creates a job, opens a document,
 * writes the bytes and finishes. These steps must run in that order on one connection. A failure
 * is thrown as a SpoolError whose kind tells a missing queue, a forbidding state and a failed
 * transfer apart.
 */
#include "print/CupsSpooler.h"

#include "print/SpoolError.h"

#include <QString>
#include <QStringList>
#include <cups/cups.h>
#include <memory>
#include <set>

namespace {

struct HttpClose {
    void operator()(http_t *http) const { httpClose(http); }
};
using Connection = std::unique_ptr<http_t, HttpClose>;

struct DestFree {
    void operator()(cups_dest_t *dest) const { cupsFreeDests(1, dest); }
};
using Dest = std::unique_ptr<cups_dest_t, DestFree>;

// Gives up after 30000 milliseconds; the result is then null, so callers test it before use.
Connection connectToServer()
{
    return Connection(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr));
}

QString lower(const std::string &text) { return QString::fromStdString(text).toLower(); }

// An option the queue does not report comes back as an empty string, which matches no state below.
QString option(const cups_dest_t *dest, const char *name)
{
    return QString::fromUtf8(cupsGetOption(name, dest->num_options, dest->options));
}

// The queue's state in the spooler's own terms; the first match wins, paper
// before offline before error, so a stopped queue out of paper says "paper".
std::string forbiddingState(const cups_dest_t *dest)
{
    static const QStringList paper{"media-empty", "media-needed", "media-jam"};
    static const QStringList offline{"paused", "offline", "shutdown"};
    static const QStringList error{"door-open", "cover-open", "interlock-open"};
    bool paperOut = false, isOffline = false, isError = false;
    for (QString reason : option(dest, "printer-state-reasons").split(',', Qt::SkipEmptyParts)) {
        reason = reason.trimmed();
        // Warnings do not stop a job, so "media-empty-warning" is passed over.
        if (reason.endsWith("-warning"))
            continue;
        // The level is noted before the suffix is cut off. "media-empty-error" thus counts as both
        // paper and error, and paper wins below.
        const bool errorLevel = reason.endsWith("-error");
        for (const char *suffix : {"-error", "-report"})
            if (reason.endsWith(suffix))
                reason.chop(int(qstrlen(suffix)));
        paperOut |= paper.contains(reason);
        isOffline |= offline.contains(reason);
        isError |= error.contains(reason) || errorLevel;
    }
    // Printer state 5 is the IPP value for a stopped queue.
    isOffline |= option(dest, "printer-state") == "5" || option(dest, "printer-is-accepting-jobs") == "false";
    if (paperOut)
        return "paper";
    if (isOffline)
        return "offline";
    if (isError)
        return "error";
    return {};
}

std::string lastError() { return QString::fromUtf8(cupsLastErrorString()).toStdString(); }

}

std::vector<std::string> CupsSpooler::printers()
{
    const Connection http = connectToServer();
    if (!http)
        return {};
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(http.get(), &dests);
    std::vector<std::string> names;
    std::set<QString> seen;
    for (int i = 0; i < count; ++i) {
        const cups_dest_t &dest = dests[i];
        // An instance is a saved set of options for a queue and not a queue of its own, so it is
        // left out.
        if (dest.instance || !dest.name || QString::fromUtf8(dest.name).trimmed().isEmpty())
            continue;
        // Names differing only in case count as one queue, and the first spelling is kept.
        if (seen.insert(lower(dest.name)).second)
            names.emplace_back(dest.name);
    }
    cupsFreeDests(count, dests);
    return names;
}

std::string CupsSpooler::defaultPrinter()
{
    const Connection http = connectToServer();
    const char *name = http ? cupsGetDefault2(http.get()) : nullptr;
    return name ? name : "";
}

void CupsSpooler::send(const std::string &printer, const std::string &document, const std::string &bytes)
{
    bool installed = false;
    // The list is fetched over its own connection. If the server cannot be reached it is empty, so
    // that case is reported as "missing" too.
    for (const std::string &name : printers())
        installed |= lower(name) == lower(printer);
    const Connection http = connectToServer();
    if (!installed || !http)
        throw SpoolError("missing", printer);
    const Dest dest(cupsGetNamedDest(http.get(), printer.c_str(), nullptr));
    if (!dest)
        throw SpoolError("missing", printer);
    if (const std::string state = forbiddingState(dest.get()); !state.empty())
        throw SpoolError(state, printer);

    // Job number 0 means that nothing was created, so there is nothing to cancel. From here on a
    // failure leaves a job behind, which has to be removed.
    const int job = cupsCreateJob(http.get(), printer.c_str(), document.c_str(), 0, nullptr);
    if (job == 0)
        throw SpoolError("raw", printer, "CreateJob " + lastError());
    // The chain stops at the first step that fails and reads the error text at once, before
    // another CUPS call can replace it.
    std::string failure;
    if (cupsStartDocument(http.get(), printer.c_str(), job, document.c_str(), CUPS_FORMAT_RAW, 1)
        != HTTP_STATUS_CONTINUE)
        failure = "StartDoc " + lastError();
    else if (cupsWriteRequestData(http.get(), bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE)
        failure = "Write " + lastError();
    else if (cupsFinishDocument(http.get(), printer.c_str()) != IPP_STATUS_OK)
        failure = "Finish " + lastError();
    if (failure.empty())
        return;
    // A fresh connection: the one that failed may be left mid-request.
    const Connection cancel = connectToServer();
    // Without a new connection the cancel goes through the library's default one. Its result is
    // not checked, and the failure thrown is the one from the transfer.
    cupsCancelJob2(cancel ? cancel.get() : CUPS_HTTP_DEFAULT, printer.c_str(), job, 0);
    throw SpoolError("raw", printer, failure);
}
