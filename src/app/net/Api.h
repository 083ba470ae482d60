#pragma once

#include <QString>

// The client of the company server's protocol.
class Api {
public:
    // Sent as "X-App-Build" when not empty; set once by the start sequence.
    static inline QString buildNumber;

    static QString mode();
    static bool isLocalMode();
};
