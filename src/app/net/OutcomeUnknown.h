#pragma once

#include <stdexcept>

// The server answered a write with something other than its reply (a page, a redirect)
// while the session was still alive: it may have done the work, so the write is not sent
// again without the user's word.
class OutcomeUnknown : public std::runtime_error {
public:
    OutcomeUnknown();
};
