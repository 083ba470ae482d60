#pragma once

#include "print/RawSpooler.h"

#include <windows.h>
#include <winspool.h>

// The spooler functions of winspool.drv and GetLastError of kernel32 that the
// raw send uses; a test program swaps in its own to reach the failure paths.
struct WinSpoolCalls {
    decltype(&::EnumPrintersW) enumPrinters = ::EnumPrintersW;
    decltype(&::GetDefaultPrinterW) getDefaultPrinter = ::GetDefaultPrinterW;
    decltype(&::OpenPrinterW) openPrinter = ::OpenPrinterW;
    decltype(&::GetPrinterW) getPrinter = ::GetPrinterW;
    decltype(&::StartDocPrinterW) startDocPrinter = ::StartDocPrinterW;
    decltype(&::StartPagePrinter) startPagePrinter = ::StartPagePrinter;
    decltype(&::WritePrinter) writePrinter = ::WritePrinter;
    decltype(&::EndPagePrinter) endPagePrinter = ::EndPagePrinter;
    decltype(&::EndDocPrinter) endDocPrinter = ::EndDocPrinter;
    decltype(&::AbortPrinter) abortPrinter = ::AbortPrinter;
    decltype(&::ClosePrinter) closePrinter = ::ClosePrinter;
    decltype(&::GetLastError) getLastError = ::GetLastError;
};

// The raw spooler over the Windows print spooler.
class WinRawSpooler : public RawSpooler {
public:
    explicit WinRawSpooler(WinSpoolCalls calls = {}) : api_(calls) {}

    std::vector<std::string> printers() override;
    std::string defaultPrinter() override;
    void send(const std::string &printer, const std::string &document, const std::string &bytes) override;

private:
    void _checkStatus(HANDLE handle, const std::string &printer);
    void _sendDocument(HANDLE handle, const std::string &printer, const std::string &document,
                       const std::string &bytes);

    WinSpoolCalls api_;
};
