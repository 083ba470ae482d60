#include "ui/pages/sales/PosLaunch.h"

namespace pos_launch {

// The point of sale is not built yet; it will be pushed here with the
// document type 37, the book, the title, the preset and the Orvane mode off.
QCoro::Task<> salesOrder(QPointer<QWidget> context, qint64 bookProp, QString title, SerialPreset preset)
{
    Q_UNUSED(context);
    Q_UNUSED(bookProp);
    Q_UNUSED(title);
    Q_UNUSED(preset);
    co_return;
}

}
