/*
 * Tells a failure's kind by rethrowing it and seeing which handler takes it; an exception of
 * another type becomes Other.
 */
#include "ui/pages/stock/StockNav.h"

#include "data/OfflineDataMissing.h"
#include "data/OnlineOnly.h"
#include "net/HttpStatusError.h"

namespace stock_nav {

Failure kindOf(std::exception_ptr failure)
{
    try {
        // Must not be null, as rethrowing an empty exception_ptr is undefined.
        std::rethrow_exception(failure);
    } catch (const OfflineDataMissing &) {
        return Failure::Missing;
    } catch (const HttpStatusError &) {
        return Failure::OldServer;
    } catch (const OnlineOnly &) {
        return Failure::OnlineOnly;
    } catch (...) {
    }
    return Failure::Other;
}

}
