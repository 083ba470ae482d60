#pragma once

#include "core/RaisedAs.h"

#include <QString>
#include <exception>
#include <stdexcept>

// A failure reported by the SQLite library (or a row it cannot give in the
// expected form). The shell answers every one with the data-repair offer.
class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const QString &message)
        : std::runtime_error(message.toStdString()), code_(code) {}
    int code() const { return code_; }

    // Whether the error is one of these.
    static bool is(std::exception_ptr error) { return raisedAs<SqliteError>(error); }

private:
    int code_;
};
