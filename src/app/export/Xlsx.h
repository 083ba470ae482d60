#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace xlsx {

// A one-sheet workbook: a bold header row frozen at the top, then one row per
// entry of rows. A value is absent (a null QVariant, written as an empty cell),
// a number, or anything else, written as its text. Rows may be shorter or
// longer than the header.
QByteArray buildXlsx(const QStringList &headers, const QList<QVariantList> &rows,
                     bool rightToLeft, const QString &sheetName);

}
