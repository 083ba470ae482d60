#pragma once

#include <QString>
#include <stdexcept>

// The server was not reached, or the exchange broke off.
class NetFault : public std::runtime_error {
public:
    NetFault(QString message_, bool isTimeout_, bool requestSent_)
        : std::runtime_error(message_.toStdString()), message(std::move(message_)), isTimeout(isTimeout_),
          requestSent(requestSent_)
    {
    }

    QString message;
    bool isTimeout = false;
    // False only when the request never fully left: the server cannot have acted on it.
    bool requestSent = false;
};
