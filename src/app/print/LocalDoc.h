#pragma once

#include "print/TextFields.h"

#include <QList>

// A document made on the device for printing, named as the server's report
// designs bind their fields: header and totals in `fields` ("doc.", "totals.",
// "grp.", "cvat."), one map of "line." fields per document line in `rows`.
struct LocalDoc {
    TextFields fields;
    QList<TextFields> rows;
};
