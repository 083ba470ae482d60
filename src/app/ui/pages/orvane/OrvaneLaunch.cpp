/*
 * Pushes a new customer hub for the job and turns the value it closes with into text.
 */
#include "ui/pages/orvane/OrvaneLaunch.h"

#include "ui/pages/orvane/OrvaneCustomerPage.h"
#include "ui/widgets.h"

namespace orvane_launch {

QCoro::Task<std::optional<QString>> job(QPointer<QWidget> context, OJob job)
{
    const QVariant closed = co_await widgets::push(context, new OrvaneCustomerPage(job));
    co_return OrvaneJobs::textOf(closed);
}

}
