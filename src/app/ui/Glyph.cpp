/*
 * Splits a text at its first non-space character by looking that character up in a fixed table.
 * iconOf() does the lookup, and lead() deals with what surrounds the symbol: spaces before and
 * after it, surrogate pairs and a presentation selector. A text with no known symbol comes back
 * unchanged, leading spaces included, so plain() can be called on any label.
 */
#include "ui/Glyph.h"

#include "ui/widgets.h"
#include "ui_kit/Sym.h"

#include <array>

namespace {

struct Entry {
    char32_t symbol;
    char32_t icon;
};

// clang-format off
constexpr std::array<Entry, 36> table{{
    {U'\u2715', Sym::close}, {U'\u2716', Sym::close}, {U'\u2718', Sym::close},
    {U'\U0001F50D', Sym::search}, {U'\u26A0', Sym::warning}, {U'\U0001F5A8', Sym::printer},
    {U'\U0001F4F7', Sym::camera}, {U'\u2713', Sym::check}, {U'\u2714', Sym::check},
    {U'\u2699', Sym::gear}, {U'\U0001F4CB', Sym::clipboard}, {U'\uFF0B', Sym::plus},
    {U'\u2795', Sym::plus}, {U'\U0001F5BC', Sym::picture}, {U'\U0001F4CD', Sym::pin},
    {U'\U0001F504', Sym::sync}, {U'\U0001F4E6', Sym::package}, {U'\u23F3', Sym::hourglass},
    {U'\u2B05', Sym::arrowBack}, {U'\U0001F4C4', Sym::document}, {U'\U0001F9FE', Sym::receipt},
    {U'\U0001F526', Sym::torch}, {U'\U0001F6D2', Sym::cart}, {U'\U0001F552', Sym::clock},
    {U'\U0001F5D1', Sym::bin}, {U'\u2601', Sym::cloud}, {U'\U0001F3E0', Sym::house},
    {U'\u270D', Sym::signature}, {U'\U0001F4F1', Sym::mobile}, {U'\U0001F310', Sym::globe},
    {U'\u27F3', Sym::refresh}, {U'\U0001F4DE', Sym::phone}, {U'\U0001F52C', Sym::science},
    {U'\U0001F9EA', Sym::science}, {U'\U0001F9EE', Sym::calculator}, {U'\U0001F522', Sym::calculator},
}};
// clang-format on

constexpr char16_t presentationSelector = 0xFE0F;

qsizetype leadingSpace(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    return i;
}

}

std::optional<char32_t> Glyph::iconOf(char32_t symbol)
{
    // The back arrow is not taken straight from the table: widgets::backIcon() supplies it at each
    // call.
    for (const Entry &e : table)
        if (e.symbol == symbol)
            return e.icon == Sym::arrowBack ? widgets::backIcon() : e.icon;
    return std::nullopt;
}

GlyphLead Glyph::lead(const QString &text)
{
    const QString trimmed = text.mid(leadingSpace(text));
    if (trimmed.isEmpty())
        return {std::nullopt, text};
    // A symbol above U+FFFF fills two units of a QString: D83D and DD0D are joined into U+1F50D
    // for the lookup, and both units are cut off below.
    const bool pair = trimmed.size() > 1 && trimmed[0].isHighSurrogate() && trimmed[1].isLowSurrogate();
    const char32_t first = pair ? QChar::surrogateToUcs4(trimmed[0], trimmed[1]) : trimmed[0].unicode();
    const std::optional<char32_t> icon = iconOf(first);
    if (!icon)
        return {std::nullopt, text};
    QString rest = trimmed.mid(pair ? 2 : 1);
    // The selector is invisible and would otherwise stay at the head of the rest. U+26A0, U+FE0F,
    // a space and "Low" give the warning icon and "Low".
    if (rest.startsWith(QChar(presentationSelector)))
        rest.remove(0, 1);
    return {icon, rest.mid(leadingSpace(rest))};
}

QString Glyph::plain(const QString &text) { return lead(text).rest; }
