#pragma once

#include <QString>

class Js;

// Turns the Arabic messages of the company server into the user's language.
class ServerText {
public:
    static QString of(const QString &text);
    // Translates the top-level "message" texts (key in any case) of a reply, in place.
    static void localize(const Js &reply);
};
