#pragma once

#include <string>
#include <vector>

// One system's print spooler taking finished jobs as raw bytes, past the
// driver's rendering. Texts are UTF-8. Qt-free, so the Windows half (built
// apart with mingw-w64) implements the same interface as the one used here.
class RawSpooler {
public:
    virtual ~RawSpooler() = default;

    // Printer names in the spooler's order, without blanks and without names
    // repeated in another case.
    virtual std::vector<std::string> printers() = 0;
    // The default printer's name, or "" when there is none.
    virtual std::string defaultPrinter() = 0;
    // Blocks until the spooler holds the whole job; throws SpoolError. A job
    // that fails once started is cancelled, never ended: an ended job would
    // submit a cut-off raster packet, and the printer would then eat the next
    // job's bytes as image data.
    virtual void send(const std::string &printer, const std::string &document, const std::string &bytes) = 0;
};
