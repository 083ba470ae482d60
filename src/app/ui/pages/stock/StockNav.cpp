#include "ui/pages/stock/StockNav.h"

#include "data/OfflineDataMissing.h"
#include "data/OnlineOnly.h"
#include "net/HttpStatusError.h"
#include "net/SessionLost.h"
#include "net/ServerRefusal.h"
#include "ui/PageStack.h"
#include "ui/widgets.h"

#include <QApplication>

namespace stock_nav {

namespace {

QString failureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const OfflineDataMissing &missing) {
        return missing.text();
    } catch (const ServerRefusal &refusal) {
        return refusal.message;
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
    }
    return QString();
}

}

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

QCoro::Task<> showError(QPointer<QWidget> context, std::exception_ptr error, QString title)
{
    return widgets::showMessage(context, title, failureText(error));
}

bool isCurrent(const QWidget *page)
{
    if (QApplication::activeModalWidget())
        return false;
    const PageStack *stack = PageStack::of(page);
    return !stack || stack->currentWidget() == page;
}

}
