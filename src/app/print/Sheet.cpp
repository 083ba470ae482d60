/*
 * Formats a sheet's size with one decimal in each dimension.
 */
#include "print/Sheet.h"

QString Sheet::text() const
{
    return QStringLiteral("%1x%2mm").arg(QString::number(width, 'f', 1), QString::number(height, 'f', 1));
}
