/*
 * Opens the point of sale as type 37 with the preset passed in its arguments, and waits until it
 * closes.
 */
#include "ui/pages/sales/PosLaunch.h"

#include "ui/pages/sales/PosPage.h"
#include "ui/widgets.h"

namespace pos_launch {

QCoro::Task<> salesOrder(QPointer<QWidget> context, qint64 bookProp, QString title, SerialPreset preset)
{
    PosPage::Args args;
    args.preset = preset;
    co_await widgets::push(context, new PosPage(37, int(bookProp), title, args));
}

}
