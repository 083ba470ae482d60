/*
 * Rethrows a captured error to learn its type: a 404 leaves the count alone, a 500 or any other
 * exception raises it. The pointer must not be null.
 */
#include "net/ReadShortfall.h"

#include "net/HttpStatusError.h"

bool ReadShortfall::isDefinite(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpStatusError &status) {
        return status.status >= 400 && status.status <= 499;
    } catch (...) {
        return false;
    }
}

void ReadShortfall::noteUnlessDefinite(std::exception_ptr error)
{
    if (!isDefinite(error))
        note();
}
