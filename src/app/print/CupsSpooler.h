#pragma once

#include "print/RawSpooler.h"

// The raw spooler over libcups: the server named by CUPS_SERVER or the
// system's default. Holds no state; each call opens its own connection, so a
// send can run on a worker thread while the UI thread lists printers.
class CupsSpooler : public RawSpooler {
public:
    std::vector<std::string> printers() override;
    std::string defaultPrinter() override;
    void send(const std::string &printer, const std::string &document, const std::string &bytes) override;
};
