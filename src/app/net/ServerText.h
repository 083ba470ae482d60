#pragma once

#include <QString>

// Turns the Arabic messages of the company server into the user's language.
class ServerText {
public:
    static QString of(const QString &text);
};
