/*
 * Tells whether a stored exception is a lost session by rethrowing it and catching that type.
 */
#include "ui/pages/service/service_shell.h"

#include "net/SessionLost.h"

namespace service_shell {

bool isSessionLost(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SessionLost &) {
        return true;
    } catch (...) {
    }
    return false;
}

}
