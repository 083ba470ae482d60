#pragma once

#include <QString>
#include <stdexcept>

// A layout value of the wrong JSON type; the whole layout is then dropped.
class BadLayout : public std::runtime_error {
public:
    explicit BadLayout(const QString &message) : std::runtime_error(message.toStdString()) {}
};
