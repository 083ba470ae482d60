#pragma once

#include <stdexcept>
#include <string>

// A raw send the spooler refused. Kinds: "missing", "paper", "offline",
// "error" (the printer's state forbids printing) and "raw" (the spooler refused
// the document, the page or the data). Qt-free: the Windows half throws it too.
class SpoolError : public std::runtime_error {
public:
    SpoolError(std::string kind, std::string printer, std::string detail = {})
        : std::runtime_error("SpoolError(" + kind + ", " + printer + ", " + detail + ")"),
          kind_(std::move(kind)), printer_(std::move(printer)), detail_(std::move(detail))
    {
    }

    const std::string &kind() const { return kind_; }
    const std::string &printer() const { return printer_; }
    const std::string &detail() const { return detail_; }

private:
    std::string kind_;
    std::string printer_;
    std::string detail_;
};
