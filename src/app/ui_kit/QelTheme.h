#pragma once

#include "ui_kit/SystemBars.h"
#include "ui_kit/ThemeNotifier.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>

class QelPalette;

// The current palette and its change notification.
class QelTheme {
public:
    // In the fixed order of look-ups, the palette grid and its random pick.
    static const std::array<const QelPalette *, 7> &palettes();

    static const QelPalette &current();
    // Makes the palette current; notifies only when it was not current already.
    static void use(const QelPalette &palette);
    // The palette with exactly this id (case matters), else appDefault().
    static const QelPalette &byId(const std::optional<QString> &id);
    static const QelPalette &appDefault();
    static void setAppDefault(const QelPalette &palette);
    static SystemBars bars();

    static ThemeNotifier *changed();
    // Runs the action on every palette change for as long as the guard lives:
    // how a control that keeps colours or fonts of its own restyles in place.
    static void follow(QObject *guard, std::function<void()> action);

    static void resetForTest();

private:
    static const QelPalette *&_p();
    static const QelPalette *&_appDefault();
};
