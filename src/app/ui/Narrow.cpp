/*
 * Hands the column to a CentreLayout with a capped width: 300 available gives 300, 900 gives 440.
 */
#include "ui/Narrow.h"

#include "ui/CentreLayout.h"

Narrow::Narrow(QWidget *column, QWidget *parent) : QWidget(parent)
{
    auto *layout = new CentreLayout([](int available) { return std::min(available, maxWidth); }, this);
    layout->setWidget(column);
}
