/*
 * Reads the user's light-theme value from the registry and hands its inverse to the window
 * attribute function.
 */
#include "runner/win32/WinTitleBar.h"

namespace win32 {

std::optional<bool> WinTitleBar::AppsUseDarkTheme()
{
    DWORD value = 0;
    DWORD size = sizeof value;
    if (::RegGetValueW(HKEY_CURRENT_USER, themeKey, lightThemeValue, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return value == 0;
}

bool WinTitleBar::ApplyDarkMode(HWND window, SetAttribute set)
{
    const std::optional<bool> dark = AppsUseDarkTheme();
    if (!dark)
        return false;
    // The attribute is read as a four-byte BOOL, so the address of a one-byte bool would not do.
    const BOOL useDark = *dark ? TRUE : FALSE;
    set(window, immersiveDarkMode, &useDark, sizeof useDark);
    return true;
}

}
