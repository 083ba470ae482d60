#pragma once

#include <QString>
#include <stdexcept>

// A failure reported by the SQLite library (or a row it cannot give in the
// expected form). The shell answers every one with the data-repair offer.
class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const QString &message)
        : std::runtime_error(message.toStdString()), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};
