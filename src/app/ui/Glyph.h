#pragma once

#include <QString>
#include <optional>

// A text split at its leading symbol character: the icon that stands for it
// (a code point of "QelSymbols") and the rest of the text.
struct GlyphLead {
    std::optional<char32_t> icon;
    QString rest;
};

// The program's vocabulary of leading symbols ("⚠ …", "🖨 …"): a text that
// begins with one shows the matching icon in its place.
class Glyph {
public:
    static GlyphLead lead(const QString &text);
    // The text without its leading symbol; the text itself when it has none.
    static QString plain(const QString &text);
    // The icon a symbol character stands for, or none when it is not one.
    static std::optional<char32_t> iconOf(char32_t symbol);
};
