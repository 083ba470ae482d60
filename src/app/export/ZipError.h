#pragma once

#include <QString>
#include <stdexcept>

// The ZIP container could not be built (compressor failure, an entry too
// large for a ZIP without 64-bit extensions).
class ZipError : public std::runtime_error {
public:
    explicit ZipError(const QString &message) : std::runtime_error(message.toStdString()) {}
};
