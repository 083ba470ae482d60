#pragma once

#include <QString>
#include <stdexcept>

// No native side answers the channel on this platform.
class ChannelMissing : public std::runtime_error {
public:
    explicit ChannelMissing(const QString &message) : std::runtime_error(message.toStdString()) {}
};
