#pragma once

#include <QColor>
#include <optional>

// The colour roles of the current palette, read at each call so that a control
// drawn after a palette change shows the new colours. Screens and controls take
// every colour from here (or from Cat, PicColors and HeadInk), never their own.
class C {
public:
    static QColor bg();
    static QColor coat();
    static QColor coatShade();
    static QColor line();
    static QColor lineStrong();
    static QColor lineSoft();
    static QColor ink();
    static QColor muted();
    static QColor sub();
    static QColor accent();
    static QColor accentDeep();
    static QColor accentSoft();
    static QColor deep();
    static QColor deeper();
    static QColor onDeep();
    static QColor onDeepMuted();
    static QColor onDeepFill();
    static QColor bandLine();
    static QColor onAccent();

    // Semantic colours: one set for the light palettes, one for the dark one.
    static QColor success();
    static QColor successSoft();
    static QColor danger();
    static QColor dangerSoft();
    static QColor amber();
    static QColor amberSoft();
    static QColor okText();
    static QColor okFill();
    static QColor highText();
    static QColor highFill();
    static QColor critText();

    // Background of transient notices.
    static QColor toast();

    static QColor mean(const QColor &color);
    static QColor tone(const QColor &color);

    // Colour arithmetic of derived looks, kept here with the colours themselves:
    // the blend from one colour to another, and a colour laid at an opacity
    // over an opaque ground (source-over, opaque result).
    static QColor mix(const QColor &from, const QColor &to, qreal t);
    static QColor over(const QColor &color, qreal opacity, const QColor &ground);
    // Each of red, green and blue multiplied by the factor; fully opaque.
    static QColor shade(const QColor &color, qreal factor);

    // Fixed state colours, the same on every palette.
    static QColor netOnline();
    static QColor netOffline();
    static QColor offlineSession();
    // The home page's bar while the session is offline.
    static QColor offlineBar();
    static QColor finishGreen();
    static QColor white();
    // The ink of a signature on its white pad, as the exported picture has it.
    static QColor signInk();
    // The text of a part of a screen that could not be shown.
    static QColor partFailed();
    // The two card shadows: a close, sharp one and a far, soft one.
    static QColor shadowNear();
    static QColor shadowFar();
    // The mode cards' pale "teal" tints, turned to the current palette: the
    // selected card's fill and the ground of its picture.
    static QColor modeSelectedFill();
    static QColor modePictureFill();
    // The server's summary lines of an account statement: black on a ground
    // fixed by the line's id (-1 to -13); none for an id without one.
    static QColor statementInk();
    static std::optional<QColor> statementGround(qint64 id);

private:
    struct Meaning;
    static const Meaning &_m();
};
