#pragma once

#include <QString>
#include <stdexcept>

// The earlier app's data could not be taken over as it is; the import runs
// again at the next start.
class ImportError : public std::runtime_error {
public:
    explicit ImportError(const QString &message) : std::runtime_error(message.toStdString()) {}
};
