#pragma once

#include "net/PrintReportsInfo.h"
#include "print/LocalDoc.h"

#include <QString>
#include <optional>

// What the screens that print hand to the preview. A server document names
// tp, docId and propId; a queued document gives its localDoc with docId 0; a
// report query gives reports, reportId and query with the rest left 0.
struct PrintPreviewArgs {
    qint64 tp = 0;
    qint64 docId = 0;
    qint64 propId = 0;
    QString title{};
    std::optional<LocalDoc> localDoc{};
    bool direct = false;
    bool popAfterPrint = false;
    std::optional<PrintReportsInfo> reports{};
    qint64 reportId = 0;
    std::optional<QString> query{};
};
