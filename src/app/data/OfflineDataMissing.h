#pragma once

#include <QString>
#include <stdexcept>

// Offline, and the data a screen needs was never saved on the device.
class OfflineDataMissing : public std::runtime_error {
public:
    // `title`: the localised name of the missing data.
    explicit OfflineDataMissing(QString title_);

    QString title;
    QString text() const;
};
