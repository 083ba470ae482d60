#pragma once

#include "ui/pages/sales/SerialPreset.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

// Opens the point of sale from another screen.
namespace pos_launch {

// A sales order (type 37) of the book, starting with the preset's line;
// completes when the point of sale closes.
QCoro::Task<> salesOrder(QPointer<QWidget> context, qint64 bookProp, QString title, SerialPreset preset);

}
