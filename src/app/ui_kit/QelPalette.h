#pragma once

#include <QColor>
#include <QHash>
#include <QString>

// Every role of one palette, as 0xAARRGGBB values stated directly per palette.
struct PaletteRoles {
    QRgb bg, coat, coatShade;
    QRgb line, lineStrong, lineSoft;
    QRgb ink, muted, sub;
    QRgb accent, accentDeep, accentSoft;
    QRgb deep, deeper, onDeep, onDeepMuted, onDeepFill, bandLine;
    QRgb onAccent;
    bool dark;
};

// One of the seven fixed palettes. Palettes are compared by identity, so the
// seven instances are the only ones and cannot be copied.
class QelPalette : public PaletteRoles {
public:
    static const QelPalette teal, navy, blue, white, plum, sand, night;

    const QString id;

    QelPalette(const QelPalette &) = delete;
    QelPalette &operator=(const QelPalette &) = delete;

    // The relative luminance (WCAG) of the band's start colour is above 0.5.
    bool lightBand() const;
    // The colour as it should look on this palette: the dark palette inverts lightness.
    QColor mean(const QColor &color) const;
    // A colour designed for "teal", turned to this palette's accent (and inverted when dark).
    QColor tone(const QColor &color) const;

    // One of the palette's own roles as a colour, whatever palette is current.
    QColor role(QRgb PaletteRoles::*member) const { return QColor::fromRgba(this->*member); }

    static double luminance(QRgb color);

private:
    QelPalette(const char *id, const PaletteRoles &roles);

    QColor _derived(const QString &kind, const QColor &color, bool hueShift) const;
    QColor _tone(const QColor &color, bool hueShift) const;
    static QHash<QString, QHash<QRgb, QColor>> &_cache();
};
