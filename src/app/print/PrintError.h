#pragma once

#include <QString>
#include <stdexcept>

// A failed print job: the print host's error code (or the engine's own, such
// as "script" or "pdf") and its message.
class PrintError : public std::runtime_error {
public:
    PrintError(const QString &code, const QString &message)
        : std::runtime_error(message.toStdString()), code_(code), message_(message)
    {
    }

    const QString &code() const { return code_; }
    const QString &message() const { return message_; }

private:
    QString code_;
    QString message_;
};
