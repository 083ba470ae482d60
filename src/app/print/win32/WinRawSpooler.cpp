/*
 * Sends raw bytes to a Windows printer through the calls in api_, and lists the installed
 * printers. send() looks the name up in printers(), opens the printer, lets _checkStatus() refuse
 * one that cannot print, then has _sendDocument() run document, page and data in the order the
 * spooler demands. Failures leave as SpoolError, and the printer handle is closed on both the
 * normal and the failing path.
 */
#include "print/win32/WinRawSpooler.h"

#include "print/SpoolError.h"

#include <cstdio>
#include <cwctype>
#include <set>

namespace {

std::wstring wide(const std::string &text)
{
    if (text.empty())
        return {};
    // The first call measures and the second fills. The length is passed explicitly, so no
    // terminating zero is counted or stored.
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(size_t(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size);
    return out;
}

std::string utf8(const std::wstring &text)
{
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring lower(std::wstring text)
{
    for (wchar_t &c : text)
        c = wchar_t(std::towlower(wint_t(c)));
    return text;
}

// Empty text counts as blank as well.
bool blank(const std::wstring &text)
{
    for (wchar_t c : text)
        if (!std::iswspace(wint_t(c)))
            return false;
    return true;
}

// Hexadecimal without a prefix: 1801 gives 709.
std::string hexOf(DWORD value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%lx", static_cast<unsigned long>(value));
    return text;
}

}

std::vector<std::string> WinRawSpooler::printers()
{
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD needed = 0, count = 0;
    // Called without a buffer just to learn the size, so its result is ignored. A size of 0 means
    // there is nothing to list.
    api_.enumPrinters(flags, nullptr, 4, nullptr, 0, &needed, &count);
    if (needed == 0)
        return {};
    std::vector<BYTE> buffer(needed);
    if (!api_.enumPrinters(flags, nullptr, 4, buffer.data(), needed, &needed, &count))
        return {};
    // The name pointers refer to memory inside the buffer, which must therefore outlive the loop.
    const auto *infos = reinterpret_cast<const PRINTER_INFO_4W *>(buffer.data());
    std::vector<std::string> names;
    std::set<std::wstring> seen;
    for (DWORD i = 0; i < count; ++i) {
        if (!infos[i].pPrinterName)
            continue;
        const std::wstring name = infos[i].pPrinterName;
        // Names that differ only in case count as one printer, and the first spelling is kept.
        if (blank(name) || !seen.insert(lower(name)).second)
            continue;
        names.push_back(utf8(name));
    }
    return names;
}

std::string WinRawSpooler::defaultPrinter()
{
    // The size is in characters. With no default printer, or a name too long for the buffer, the
    // call fails and the result is empty.
    wchar_t name[512];
    DWORD size = 512;
    if (!api_.getDefaultPrinter(name, &size))
        return {};
    return utf8(name);
}

void WinRawSpooler::send(const std::string &printer, const std::string &document, const std::string &bytes)
{
    // Compared in lower case on both sides, so the caller's spelling may differ in case from the
    // installed name.
    const std::wstring wanted = lower(wide(printer));
    bool installed = false;
    for (const std::string &name : printers())
        installed |= lower(wide(name)) == wanted;
    if (!installed)
        throw SpoolError("missing", printer);

    // OpenPrinter takes a non-const name, hence a local copy it may write to.
    std::wstring name = wide(printer);
    HANDLE handle = nullptr;
    if (!api_.openPrinter(name.data(), &handle, nullptr))
        throw SpoolError("missing", printer);
    // Either step may throw while the handle is open, so it is closed here before the exception
    // goes on.
    try {
        _checkStatus(handle, printer);
        _sendDocument(handle, printer, document, bytes);
    } catch (...) {
        api_.closePrinter(handle);
        throw;
    }
    api_.closePrinter(handle);
}

// A status that cannot be read does not stop the job; the send goes ahead and later calls report
// what fails.
void WinRawSpooler::_checkStatus(HANDLE handle, const std::string &printer)
{
    DWORD needed = 0;
    api_.getPrinter(handle, 2, nullptr, 0, &needed);
    if (needed == 0)
        return;
    std::vector<BYTE> buffer(needed);
    if (!api_.getPrinter(handle, 2, buffer.data(), needed, &needed))
        return;
    const auto *info = reinterpret_cast<const PRINTER_INFO_2W *>(buffer.data());
    // The order of the tests decides the kind when several bits are set: status 0x90 matches both
    // this mask and the next one, and is reported as "paper".
    if (info->Status & 0x58)
        throw SpoolError("paper", printer);
    if ((info->Status & 0x1081) || (info->Attributes & 0x400))
        throw SpoolError("offline", printer);
    if (info->Status & 0x500002)
        throw SpoolError("error", printer);
}

void WinRawSpooler::_sendDocument(HANDLE handle, const std::string &printer, const std::string &document,
                                  const std::string &bytes)
{
    std::wstring docName = wide(document);
    wchar_t raw[] = L"RAW";
    wchar_t xpsPass[] = L"XPS_PASS";
    // The null output file sends the job to the printer rather than to a file.
    DOC_INFO_1W info{docName.data(), nullptr, raw};
    // If the spooler refuses RAW, the same job is offered once more as XPS_PASS. The error
    // reported is that of the second attempt.
    if (api_.startDocPrinter(handle, 1, reinterpret_cast<LPBYTE>(&info)) == 0) {
        info.pDatatype = xpsPass;
        if (api_.startDocPrinter(handle, 1, reinterpret_cast<LPBYTE>(&info)) == 0)
            throw SpoolError("raw", printer, "StartDoc 0x" + hexOf(api_.getLastError()));
    }

    // Once the document is started, a failure cancels the job: ending it would
    // submit a cut-off raster packet that swallows the next job's bytes.
    std::string failure;
    if (!api_.startPagePrinter(handle)) {
        failure = "StartPage " + std::to_string(api_.getLastError());
    } else {
        std::vector<BYTE> data(bytes.begin(), bytes.end());
        DWORD written = 0;
        const BOOL wrote = api_.writePrinter(handle, data.data(), DWORD(data.size()), &written);
        // Read before the page is ended, because that call may overwrite the last error.
        const DWORD error = api_.getLastError();
        api_.endPagePrinter(handle);
        // A short write is a failure even when the call succeeds: 4000 of 4096 bytes accepted
        // cancels the job.
        if (!wrote || written < data.size())
            failure = "Write " + std::to_string(error);
    }
    if (!failure.empty()) {
        api_.abortPrinter(handle);
        throw SpoolError("raw", printer, failure);
    }
    // The job reaches the printer only when ended; a refused end is a failed send.
    if (!api_.endDocPrinter(handle)) {
        // Saved first, since cancelling the job may change the last error.
        const DWORD error = api_.getLastError();
        api_.abortPrinter(handle);
        throw SpoolError("raw", printer, "EndDoc " + std::to_string(error));
    }
}
