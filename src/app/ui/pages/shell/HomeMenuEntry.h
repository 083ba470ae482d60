#pragma once

#include <QString>

// One entry of the home menu: its value (the identifier is "menu." and it), symbol and text.
struct HomeMenuEntry {
    QString value;
    char32_t icon = 0;
    QString text;
};
