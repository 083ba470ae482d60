#pragma once

#include <exception>

// Whether a kept failure is of the kind E (or derives from it); no failure is none.
template <typename E>
bool raisedAs(std::exception_ptr failure)
{
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const E &) {
        return true;
    } catch (...) {
        return false;
    }
}
