#pragma once

#include <QString>
#include <stdexcept>

// Programming errors of the services (misuse, wrong kinds). They are not the
// failure kinds that cross between parts; screens never catch them by text.
class StateError : public std::logic_error {
public:
    explicit StateError(const QString &message) : std::logic_error(message.toStdString()) {}
};

class ArgumentError : public std::invalid_argument {
public:
    explicit ArgumentError(const QString &message) : std::invalid_argument(message.toStdString()) {}
};

class TypeError : public std::logic_error {
public:
    explicit TypeError(const QString &message) : std::logic_error(message.toStdString()) {}
};
