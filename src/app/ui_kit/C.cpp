/*
 * Answers every colour request afresh and caches no result, so a palette change shows at the next
 * call. Most roles read the current QelPalette; the semantic ones go through _m(), which picks one
 * of two fixed tables by the palette's dark flag; the remaining state colours are constants. The
 * arithmetic at the end of the chain works on whatever colours it is given and never looks at the
 * palette.
 */
#include "ui_kit/C.h"

#include "ui_kit/QelPalette.h"
#include "ui_kit/QelTheme.h"

#include <algorithm>
#include <cmath>

struct C::Meaning {
    QRgb success, successSoft, danger, dangerSoft, amber, amberSoft;
    QRgb okText, okFill, highText, highFill, critText;
};

namespace {

// Values are written 0xAARRGGBB. fromRgba keeps the alpha byte, which QColor's plain QRgb
// constructor ignores; the translucent shadows depend on it.
QColor rgba(QRgb value) { return QColor::fromRgba(value); }

const QelPalette &p() { return QelTheme::current(); }

}

const C::Meaning &C::_m()
{
    // Designated initialisers must follow the field order of Meaning. A field left out would be
    // zero, which is fully transparent, so a new field needs a value in both tables.
    static const Meaning light{
        .success = 0xFF1B865B, .successSoft = 0xFFE5F4EC, .danger = 0xFFC2372F, .dangerSoft = 0xFFFBE9E7,
        .amber = 0xFFA8670F, .amberSoft = 0xFFFCF1DF, .okText = 0xFF16704D, .okFill = 0xFFE3F3EB,
        .highText = 0xFF87500A, .highFill = 0xFFFBEFDC, .critText = 0xFFA3271E};
    static const Meaning dark{
        .success = 0xFF4CC38A, .successSoft = 0xFF16382A, .danger = 0xFFF07A70, .dangerSoft = 0xFF3E1F1C,
        .amber = 0xFFE5A84A, .amberSoft = 0xFF3A2C14, .okText = 0xFF8FE0B6, .okFill = 0xFF16382A,
        .highText = 0xFFF0C98A, .highFill = 0xFF3D2F16, .critText = 0xFFF6ABA3};
    return p().dark ? dark : light;
}

QColor C::bg() { return rgba(p().bg); }
QColor C::coat() { return rgba(p().coat); }
QColor C::coatShade() { return rgba(p().coatShade); }
QColor C::line() { return rgba(p().line); }
QColor C::lineStrong() { return rgba(p().lineStrong); }
QColor C::lineSoft() { return rgba(p().lineSoft); }
QColor C::ink() { return rgba(p().ink); }
QColor C::muted() { return rgba(p().muted); }
QColor C::sub() { return rgba(p().sub); }
QColor C::accent() { return rgba(p().accent); }
QColor C::accentDeep() { return rgba(p().accentDeep); }
QColor C::accentSoft() { return rgba(p().accentSoft); }
QColor C::deep() { return rgba(p().deep); }
QColor C::deeper() { return rgba(p().deeper); }
QColor C::onDeep() { return rgba(p().onDeep); }
QColor C::onDeepMuted() { return rgba(p().onDeepMuted); }
QColor C::onDeepFill() { return rgba(p().onDeepFill); }
QColor C::bandLine() { return rgba(p().bandLine); }
QColor C::onAccent() { return rgba(p().onAccent); }

QColor C::success() { return rgba(_m().success); }
QColor C::successSoft() { return rgba(_m().successSoft); }
QColor C::danger() { return rgba(_m().danger); }
QColor C::dangerSoft() { return rgba(_m().dangerSoft); }
QColor C::amber() { return rgba(_m().amber); }
QColor C::amberSoft() { return rgba(_m().amberSoft); }
QColor C::okText() { return rgba(_m().okText); }
QColor C::okFill() { return rgba(_m().okFill); }
QColor C::highText() { return rgba(_m().highText); }
QColor C::highFill() { return rgba(_m().highFill); }
QColor C::critText() { return rgba(_m().critText); }

// appTheme lays white text on this colour, so the dark palette has a fixed dark ground here
// instead of its ink.
QColor C::toast() { return p().dark ? rgba(0xFF2E3F3C) : ink(); }

QColor C::mean(const QColor &color) { return p().mean(color); }
QColor C::tone(const QColor &color) { return p().tone(color); }

QColor C::mix(const QColor &from, const QColor &to, qreal t)
{
    const auto lerp = [t](float a, float b) { return float(a + (b - a) * t); };
    return QColor::fromRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()), lerp(from.blueF(), to.blueF()),
                            lerp(from.alphaF(), to.alphaF()));
}

// The colour's own alpha is ignored; only the opacity counts. A channel of 200 at 0.25 over 100
// gives 50 + 75 = 125, rounded to nearest.
QColor C::over(const QColor &color, qreal opacity, const QColor &ground)
{
    const auto blend = [opacity](int c, int g) { return int(std::lround(c * opacity + g * (1 - opacity))); };
    return QColor(blend(color.red(), ground.red()), blend(color.green(), ground.green()), blend(color.blue(), ground.blue()));
}

QColor C::shade(const QColor &color, qreal factor)
{
    const auto scaled = [factor](int c) { return std::clamp(int(c * factor), 0, 255); };
    return QColor(scaled(color.red()), scaled(color.green()), scaled(color.blue()));
}

QColor C::netOnline() { return rgba(0xFF22C55E); }
QColor C::netOffline() { return rgba(0xFFEF4444); }
// This and the next two equal the dark table's amber and the light table's danger and success, but
// are written out so that they do not switch with the palette.
QColor C::offlineSession() { return rgba(0xFFE5A84A); }
QColor C::offlineBar() { return rgba(0xFFC2372F); }
QColor C::finishGreen() { return rgba(0xFF1B865B); }
QColor C::white() { return rgba(0xFFFFFFFF); }
QColor C::signInk() { return rgba(0xFF1F2937); }
QColor C::statementInk() { return rgba(0xFF000000); }

std::optional<QColor> C::statementGround(qint64 id)
{
    // The ids have gaps: -7, -8, -9 and -11 get no ground, nor does zero or a positive id, so a
    // caller must check the optional.
    switch (id) {
    case -1:
        return rgba(0xFF00FFFF);
    case -2:
        return rgba(0xFFFFD700);
    case -3:
        return rgba(0xFF90EE90);
    case -4:
        return rgba(0xFFDEB887);
    case -5:
        return rgba(0xFFF0E68C);
    case -6:
        return rgba(0xFFFF8C00);
    case -10:
        return rgba(0xFFFFFFE0);
    case -12:
        return rgba(0xFFB0C4DE);
    case -13:
        return rgba(0xFFFFA07A);
    default:
        return std::nullopt;
    }
}
QColor C::partFailed() { return rgba(0xFF8A5A00); }
// The alpha bytes make the shadows faint: 0x0A is 10 of 255, about 4%, and 0x24 is 36, about 14%.
// Both share one tint.
QColor C::shadowNear() { return rgba(0x0A10201C); }
QColor C::shadowFar() { return rgba(0x2410201C); }

// Unlike the constants above, this tint passes through tone(), so the result depends on the
// palette current at the call.
QColor C::modeSelectedFill() { return tone(rgba(0xFFF3FAF8)); }

QColor C::modePictureFill() { return tone(rgba(0xFFD6E8E3)); }
