/*
 * Defines the fixed palettes and adapts arbitrary colours to them. mean() and tone() return the
 * colour untouched where nothing needs to change; otherwise both go through _derived(), which
 * keeps results in a cache shared by all palettes and calls _tone() on a miss. _tone() works in
 * HSL: it turns the hue towards the accent if asked, inverts the lightness on a dark palette, then
 * converts back and restores the alpha.
 */
#include "ui_kit/QelPalette.h"

#include <algorithm>
#include <cmath>

namespace {

// The standard HSL model in doubles: QColor's own conversion works in 16-bit
// steps and would round differently.
struct Hsl {
    double h = 0; // degrees, 0 up to 360
    // Saturation and lightness both run from 0 to 1.
    double s = 0;
    double l = 0;
};

// Alpha is ignored. For 0xFF0E7C70 the largest channel is green (124) and the smallest red (14),
// which gives a lightness of 138 / 510 = 0.27, a saturation of 110 / 138 = 0.80 and a hue of 60 *
// (98 / 110 + 2), about 173.5.
Hsl toHsl(QRgb rgb)
{
    const double r = qRed(rgb) / 255.0, g = qGreen(rgb) / 255.0, b = qBlue(rgb) / 255.0;
    const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
    const double delta = hi - lo;
    Hsl out;
    out.l = (hi + lo) / 2;
    // Greys leave here with hue and saturation 0. Going on would divide by zero, in the hue for
    // any grey and in the saturation for black and white.
    if (delta == 0)
        return out;
    out.s = std::clamp(delta / (1 - std::abs(2 * out.l - 1)), 0.0, 1.0);
    // Adding 6 before the remainder keeps the hue from going negative when blue exceeds green: (g
    // - b) / delta = -0.5 becomes 5.5, which is 330 degrees.
    if (hi == r)
        out.h = 60 * std::fmod((g - b) / delta + 6, 6);
    else if (hi == g)
        out.h = 60 * ((b - r) / delta + 2);
    else
        out.h = 60 * ((r - g) / delta + 4);
    return out;
}

int channel(double x) { return std::clamp(int(std::lround(x * 255)), 0, 255); }

// Expects a hue from 0 up to 360. In each 60-degree sector one channel gets the full chroma, one
// the second value and one nothing; adding match to all three then sets the lightness. The result
// is opaque, so the caller has to put any alpha back.
QRgb fromHsl(const Hsl &c)
{
    const double chroma = (1 - std::abs(2 * c.l - 1)) * c.s;
    const double sector = c.h / 60;
    // Rises and falls between 0 and chroma across each pair of sectors. A hue of 90 is sector 1.5,
    // so red gets half the chroma and green all of it.
    const double second = chroma * (1 - std::abs(std::fmod(sector, 2) - 1));
    const double match = c.l - chroma / 2;
    double r = 0, g = 0, b = 0;
    if (sector < 1)
        r = chroma, g = second;
    else if (sector < 2)
        r = second, g = chroma;
    else if (sector < 3)
        g = chroma, b = second;
    else if (sector < 4)
        g = second, b = chroma;
    else if (sector < 5)
        r = second, b = chroma;
    else
        r = chroma, b = second;
    return qRgb(channel(r + match), channel(g + match), channel(b + match));
}

// Three straight pieces that turn light into dark and back; they meet at 0.75 and 0.4.
double invertedLightness(double l)
{
    // The order of lightness is reversed without reaching the extremes: white (1) becomes 0.115
    // and black (0) becomes 0.955. Neighbouring pieces give the same value where they meet, 0.315
    // at 0.75 and 0.715 at 0.4; changing one factor alone would make a visible jump there.
    if (l >= 0.75)
        return (1 - l) * 0.8 + 0.115;
    if (l >= 0.4)
        return (0.75 - l) * 1.142857142857143 + 0.315;
    return (0.4 - l) * 0.6 + 0.715;
}

double linear(int channel8)
{
    const double c = channel8 / 255.0;
    // The sRGB curve is a straight line near black, here for channel values 0 to 10, and a power
    // curve above that.
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}

// clang-format off
const QelPalette QelPalette::teal("teal", {
    .bg = 0xFFEEF3F2, .coat = 0xFFFFFFFF, .coatShade = 0xFFF6F9F9,
    .line = 0xFFDFE7E8, .lineStrong = 0xFFC6D3D4, .lineSoft = 0xFFEBF0EF,
    .ink = 0xFF13231F, .muted = 0xFF5D6F6A, .sub = 0xFF4B5E59,
    .accent = 0xFF0E7C70, .accentDeep = 0xFF0A5F56, .accentSoft = 0xFFE2F2EF,
    .deep = 0xFF0D7368, .deeper = 0xFF08443E, .onDeep = 0xFFFFFFFF, .onDeepMuted = 0xDBFFFFFF,
    .onDeepFill = 0x1CFFFFFF, .bandLine = 0x00000000, .onAccent = 0xFFFFFFFF, .dark = false});

const QelPalette QelPalette::navy("navy", {
    .bg = 0xFFEEF1F6, .coat = 0xFFFFFFFF, .coatShade = 0xFFF6F8FB,
    .line = 0xFFDEE4EE, .lineStrong = 0xFFC5CFDD, .lineSoft = 0xFFEAEEF4,
    .ink = 0xFF131B2B, .muted = 0xFF5B6577, .sub = 0xFF4A5568,
    .accent = 0xFF23467F, .accentDeep = 0xFF172F57, .accentSoft = 0xFFE3E9F4,
    .deep = 0xFF23467F, .deeper = 0xFF0F2347, .onDeep = 0xFFFFFFFF, .onDeepMuted = 0xDBFFFFFF,
    .onDeepFill = 0x1CFFFFFF, .bandLine = 0x00000000, .onAccent = 0xFFFFFFFF, .dark = false});

const QelPalette QelPalette::blue("blue", {
    .bg = 0xFFEDF2F8, .coat = 0xFFFFFFFF, .coatShade = 0xFFF5F8FC,
    .line = 0xFFDCE5F0, .lineStrong = 0xFFC2D0E1, .lineSoft = 0xFFE9EFF6,
    .ink = 0xFF12202F, .muted = 0xFF586878, .sub = 0xFF475869,
    .accent = 0xFF1D63B0, .accentDeep = 0xFF154A85, .accentSoft = 0xFFE2ECF7,
    .deep = 0xFF1F5FA8, .deeper = 0xFF123E73, .onDeep = 0xFFFFFFFF, .onDeepMuted = 0xDBFFFFFF,
    .onDeepFill = 0x1CFFFFFF, .bandLine = 0x00000000, .onAccent = 0xFFFFFFFF, .dark = false});

// The band is light here: deep and deeper are white with dark text on them, so lightBand() is
// true. bandLine is opaque, while the other palettes leave it fully transparent.
const QelPalette QelPalette::white("white", {
    .bg = 0xFFF1F2F4, .coat = 0xFFFFFFFF, .coatShade = 0xFFF7F8F9,
    .line = 0xFFE1E4E8, .lineStrong = 0xFFC9CED5, .lineSoft = 0xFFECEEF1,
    .ink = 0xFF15191E, .muted = 0xFF5E6670, .sub = 0xFF4C545E,
    .accent = 0xFF2F3B45, .accentDeep = 0xFF1F282F, .accentSoft = 0xFFE8EBEE,
    .deep = 0xFFFFFFFF, .deeper = 0xFFFFFFFF, .onDeep = 0xFF15191E, .onDeepMuted = 0xFF5E6670,
    .onDeepFill = 0xFFEEF0F2, .bandLine = 0xFFE3E6EA, .onAccent = 0xFFFFFFFF, .dark = false});

const QelPalette QelPalette::plum("plum", {
    .bg = 0xFFF5EFF3, .coat = 0xFFFFFFFF, .coatShade = 0xFFFAF6F9,
    .line = 0xFFEADFE6, .lineStrong = 0xFFD6C5D0, .lineSoft = 0xFFF1E9EE,
    .ink = 0xFF22141E, .muted = 0xFF6B5A65, .sub = 0xFF5A4954,
    .accent = 0xFF8A3B77, .accentDeep = 0xFF6A2D5C, .accentSoft = 0xFFF4E6F0,
    .deep = 0xFF7A3468, .deeper = 0xFF4A1C40, .onDeep = 0xFFFFFFFF, .onDeepMuted = 0xDBFFFFFF,
    .onDeepFill = 0x1CFFFFFF, .bandLine = 0x00000000, .onAccent = 0xFFFFFFFF, .dark = false});

const QelPalette QelPalette::sand("sand", {
    .bg = 0xFFF5F1EA, .coat = 0xFFFFFFFF, .coatShade = 0xFFFAF7F2,
    .line = 0xFFE8DFD2, .lineStrong = 0xFFD4C6B3, .lineSoft = 0xFFF0EAE1,
    .ink = 0xFF221B12, .muted = 0xFF6A5F51, .sub = 0xFF594E40,
    .accent = 0xFF8A6236, .accentDeep = 0xFF6A4A27, .accentSoft = 0xFFF2E9DC,
    .deep = 0xFF7A5C36, .deeper = 0xFF4A3720, .onDeep = 0xFFFFFFFF, .onDeepMuted = 0xDBFFFFFF,
    .onDeepFill = 0x1CFFFFFF, .bandLine = 0x00000000, .onAccent = 0xFFFFFFFF, .dark = false});

// The only palette with dark set, so the only one for which mean() alters a colour. Its accentDeep
// is lighter than its accent, the reverse of the light palettes.
const QelPalette QelPalette::night("night", {
    .bg = 0xFF0F1A19, .coat = 0xFF182624, .coatShade = 0xFF1D2D2A,
    .line = 0xFF2A3C38, .lineStrong = 0xFF3A4F4A, .lineSoft = 0xFF213230,
    .ink = 0xFFE6EEEC, .muted = 0xFF9DB0AB, .sub = 0xFFB0C0BC,
    .accent = 0xFF3FB6A5, .accentDeep = 0xFF7FD6C7, .accentSoft = 0xFF173B36,
    .deep = 0xFF17403A, .deeper = 0xFF0A1C1A, .onDeep = 0xFFFFFFFF, .onDeepMuted = 0xDBFFFFFF,
    .onDeepFill = 0x1CFFFFFF, .bandLine = 0x00000000, .onAccent = 0xFF06201C, .dark = true});
// clang-format on

QelPalette::QelPalette(const char *id, const PaletteRoles &roles)
    : PaletteRoles(roles), id(QString::fromLatin1(id))
{
}

// Keyed by palette id plus kind, such as "night/m", then by the source colour with its alpha.
// Entries are never dropped, which holds because the palettes are constant.
QHash<QString, QHash<QRgb, QColor>> &QelPalette::_cache()
{
    static QHash<QString, QHash<QRgb, QColor>> cache;
    return cache;
}

double QelPalette::luminance(QRgb color)
{
    // The weights add up to 1, so black gives 0 and white gives 1. Alpha plays no part.
    return 0.2126 * linear(qRed(color)) + 0.7152 * linear(qGreen(color)) + 0.0722 * linear(qBlue(color));
}

bool QelPalette::lightBand() const { return luminance(deep) > 0.5; }

QColor QelPalette::mean(const QColor &color) const
{
    if (!dark)
        return color;
    return _derived(QStringLiteral("/m"), color, false);
}

QColor QelPalette::tone(const QColor &color) const
{
    // Besides saving work, this keeps teal's colours exact; the trip through HSL and the rounded
    // reference values could shift them slightly.
    if (this == &teal)
        return color;
    return _derived(QStringLiteral("/t"), color, true);
}

QColor QelPalette::_derived(const QString &kind, const QColor &color, bool hueShift) const
{
    // The reference has to stay valid until the insert below, so _tone() must not add palettes or
    // kinds to the cache: growing the outer hash may move its entries.
    QHash<QRgb, QColor> &results = _cache()[id + kind];
    const QRgb key = color.rgba();
    const auto found = results.constFind(key);
    if (found != results.constEnd())
        return *found;
    return results.insert(key, _tone(color, hueShift)).value();
}

QColor QelPalette::_tone(const QColor &color, bool hueShift) const
{
    const QRgb rgba = color.rgba();
    Hsl c = toHsl(rgba);
    const Hsl a = toHsl(accent);
    // Near-greys are left out because their hue carries no meaning. The second remainder brings a
    // negative hue back into range: 10 + 20 - 173.5 = -143.5 becomes 216.5.
    if (hueShift && c.s >= 0.01) {
        // 173.5 and 0.8 are the hue and saturation of the "teal" accent, so a
        // "teal" colour lands on this palette's accent hue.
        c.h = std::fmod(std::fmod(c.h + a.h - 173.5, 360) + 360, 360);
        // On navy, whose accent has a saturation of about 0.57, a colour with 0.8 comes out at
        // about 0.57 and one with 0.4 at half that.
        c.s = std::clamp(c.s * a.s / 0.8, 0.0, 1.0);
    } else if (hueShift && dark) {
        // On a dark palette greys take on a little of the accent's hue, so that they do not look
        // neutral beside it. On light palettes they stay grey.
        c.s = 0.2;
        c.h = a.h;
    }
    if (dark) {
        c.l = invertedLightness(c.l);
        // Tests the lightness after inversion, so the order of these two lines matters. White
        // turned by tone() on night has lightness 0.115 and ends with saturation 0.2 * 0.55 =
        // 0.11.
        c.s = std::clamp(c.s * (c.l < 0.35 ? 0.55 : 0.9), 0.0, 1.0);
    }
    const QRgb out = fromHsl(c);
    return QColor::fromRgba(qRgba(qRed(out), qGreen(out), qBlue(out), qAlpha(rgba)));
}
