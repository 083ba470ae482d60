#pragma once

#include <QString>

// The program's version as the login page shows it.
class UpdateService {
public:
    // Trailing ".0" parts dropped down to two parts: 1.2.0.0 is 1.2, 1.0.0 is 1.0.
    static QString visible(const QString &version);
};
