#pragma once

#include <QString>
#include <stdexcept>

// A file of the data folder could not be written or replaced; the text names
// the file and the file system's reason.
class FileError : public std::runtime_error {
public:
    explicit FileError(const QString &message) : std::runtime_error(message.toStdString()) {}
};
