#pragma once

#include <QCoro/QCoroTask>
#include <QVariantMap>

// Calls to the native side of handheld terminals.
class Native {
public:
    static inline const QString printChannel = QStringLiteral("rorod/print");

    // Connects the built-in receipt printer; the reply ("ok", "state",
    // "paperDots", "info"), empty when the native side answered nothing.
    // Raises ChannelMissing where no native side exists (Windows, desktop).
    static QCoro::Task<QVariantMap> sunmiConnect();
};
