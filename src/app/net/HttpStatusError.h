#pragma once

#include <QString>
#include <stdexcept>

// The server answered with a status outside 200 to 399.
class HttpStatusError : public std::runtime_error {
public:
    // `body` is already cut to its first 300 characters.
    HttpStatusError(int status_, QString body_)
        : std::runtime_error(QStringLiteral("HTTP %1: %2").arg(status_).arg(body_).toStdString()), status(status_),
          body(std::move(body_))
    {
    }

    int status = 0;
    QString body;
};
