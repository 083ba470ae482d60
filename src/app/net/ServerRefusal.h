#pragma once

#include <QString>
#include <stdexcept>

// The server answered but refused, or a read that needs the server cannot be served.
class ServerRefusal : public std::runtime_error {
public:
    explicit ServerRefusal(QString message_) : std::runtime_error(message_.toStdString()), message(std::move(message_)) {}

    QString message;
};
