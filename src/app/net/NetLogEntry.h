#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// One timed event of the net log: an exchange with the server or a tagged failure.
struct NetLogEntry {
    explicit NetLogEntry(QString path, int status = 0, bool fail = false, std::optional<QString> err = std::nullopt);

    QDateTime at;
    QString path;
    int status = 0;
    qint64 ttfbMs = 0;
    qint64 xferMs = 0;
    qint64 bytes = 0;
    bool fail = false;
    std::optional<QString> err;
};
