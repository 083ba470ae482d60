#pragma once

#include <QString>
#include <stdexcept>

// A signature image could not be made (no memory for the image, or the
// encoder failed). Raised rather than handing back an empty signature.
class MediaError : public std::runtime_error {
public:
    explicit MediaError(const QString &message) : std::runtime_error(message.toStdString()) {}
};
