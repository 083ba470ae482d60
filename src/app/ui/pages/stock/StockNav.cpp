#include "ui/pages/stock/StockNav.h"

#include "data/OfflineDataMissing.h"
#include "data/OnlineOnly.h"
#include "net/HttpStatusError.h"
#include "net/SessionLost.h"

namespace stock_nav {

Failure kindOf(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const SessionLost &) {
        return Failure::Lost;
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

QCoro::Task<Fault> caught(QCoro::Task<> work)
{
    Fault fault;
    try {
        co_await std::move(work);
    } catch (...) {
        fault.failure = std::current_exception();
    }
    const Fault kept = fault;
    co_return kept;
}

}
