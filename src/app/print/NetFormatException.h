#pragma once

#include <QString>
#include <stdexcept>

// A number or date format text that no rule accepts.
class NetFormatException : public std::runtime_error {
public:
    explicit NetFormatException(const QString &format)
        : std::runtime_error(
            ("Input string was not in a correct format: \"" + format + "\"").toStdString()),
          input(format)
    {
    }

    QString input;
};
