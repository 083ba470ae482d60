#pragma once

#include <QString>

// Numbers as users type them, Arabic-Indic digits and separators included.
class NumText {
public:
    static QString normalize(const QString &text);
    static double parse(const QString &text);
};
