#pragma once

#include "data/Picked.h"
#include "ui/pages/sales/SerialPreset.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

// Opens the point of sale from another screen.
namespace pos_launch {

// A sales order (type 37) of the book, starting with the preset's line;
// completes when the point of sale closes.
QCoro::Task<> salesOrder(QPointer<QWidget> context, qint64 bookProp, QString title, SerialPreset preset);

// A sale (type 22) of the book in the Orvane layout, for the customer (none: a
// cash sale); the text the point of sale closes with after its save, or none.
QCoro::Task<std::optional<QString>> orvaneSale(QPointer<QWidget> context, qint64 prop, QString title,
                                               std::optional<Picked> customer);
// A sales return (23) or order (37) of the book in the full layout, for the
// customer; the text the point of sale closes with, or none.
QCoro::Task<std::optional<QString>> customerDocument(QPointer<QWidget> context, qint64 tp, qint64 prop, QString title,
                                                     Picked customer);

}
