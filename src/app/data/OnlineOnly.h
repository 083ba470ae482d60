#pragma once

#include <QString>
#include <stdexcept>

// The server cannot be reached and the user may not work offline: no cached
// answer, no queued write.
class OnlineOnly : public std::runtime_error {
public:
    OnlineOnly();

    QString text() const;
};
