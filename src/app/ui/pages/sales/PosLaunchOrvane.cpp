#include "ui/pages/sales/PosLaunch.h"

namespace pos_launch {

// The point of sale is not built yet; it will be pushed here with the
// document type 22, the book, the title, the Orvane layout and the customer.
QCoro::Task<std::optional<QString>> orvaneSale(QPointer<QWidget> context, qint64 prop, QString title,
                                               std::optional<Picked> customer)
{
    Q_UNUSED(context);
    Q_UNUSED(prop);
    Q_UNUSED(title);
    Q_UNUSED(customer);
    co_return std::nullopt;
}

// Likewise: the document type, the book, the title and the customer, in the full layout.
QCoro::Task<std::optional<QString>> customerDocument(QPointer<QWidget> context, qint64 tp, qint64 prop, QString title,
                                                     Picked customer)
{
    Q_UNUSED(context);
    Q_UNUSED(tp);
    Q_UNUSED(prop);
    Q_UNUSED(title);
    Q_UNUSED(customer);
    co_return std::nullopt;
}

}
