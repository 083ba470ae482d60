#pragma once

// The dark title bar on Windows: the window follows the user's apps theme.
// Kept free of Qt so that it builds with the bare mingw-w64 toolchain.

#include <windows.h>
#include <dwmapi.h>

#include <optional>

namespace win32 {

class WinTitleBar {
public:
    using SetAttribute = decltype(&::DwmSetWindowAttribute);
    // DWMWA_USE_IMMERSIVE_DARK_MODE, which older headers lack.
    static constexpr DWORD immersiveDarkMode = 20;
    static constexpr const wchar_t *themeKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    static constexpr const wchar_t *lightThemeValue = L"AppsUseLightTheme";

    // True when the user's apps use the dark theme ("AppsUseLightTheme" 0);
    // nothing when the value is missing or not a number.
    static std::optional<bool> AppsUseDarkTheme();
    // Gives the title bar the look of the apps theme; run again when the
    // theme changes. Without a readable value the bar stays as the system
    // draws it and the result is false.
    static bool ApplyDarkMode(HWND window, SetAttribute set = ::DwmSetWindowAttribute);
};

}
