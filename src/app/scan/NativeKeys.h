#pragma once

#include <QtGlobal>
#include <optional>

// What the platform's native key codes say about the physical key: its HID
// usage (page 0x07 in the high half) and the Shift and Caps Lock states. Qt
// passes the codes through as the platform reports them.
class NativeKeys {
public:
    enum class Platform {
        xkb,     // xcb and wayland: XKB keycodes (evdev + 8), X11 modifier masks
        windows, // set-1 scan codes with 0x100 for E0-prefixed keys
    };
#ifdef Q_OS_WIN
    static constexpr Platform host = Platform::windows;
#else
    static constexpr Platform host = Platform::xkb;
#endif

    // The high half of every usage hidUsage gives.
    static constexpr quint32 keyboardPage = 0x00070000;

    // Only the keys a US layout turns into printable characters are known.
    static std::optional<quint32> hidUsage(Platform platform, quint32 nativeScanCode);
    static bool shift(Platform platform, quint32 nativeModifiers);
    static bool capsLock(Platform platform, quint32 nativeModifiers);
};
