#pragma once

#include <stdexcept>

// The server session is gone and could not be restored; screens return to the login page.
class SessionLost : public std::runtime_error {
public:
    SessionLost();
};
