/*
 * Turns native key codes into HID usages on the keyboard page and reads Shift and Caps Lock out of
 * native modifier masks. Each platform's code is first brought to a set-1 number, which one shared
 * table then maps. The keypad slash is answered before that table because its code differs between
 * the platforms. Nothing is stored between calls, and a key outside the table gives no usage.
 */
#include "scan/NativeKeys.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// Set-1 scan codes up to 0x53 equal the evdev key codes, so one table serves both.
constexpr std::pair<quint16, quint16> set1ToUsage[] = {
    {0x02, 0x1E}, {0x03, 0x1F}, {0x04, 0x20}, {0x05, 0x21}, {0x06, 0x22}, {0x07, 0x23},
    {0x08, 0x24}, {0x09, 0x25}, {0x0A, 0x26}, {0x0B, 0x27}, {0x0C, 0x2D}, {0x0D, 0x2E},
    {0x10, 0x14}, {0x11, 0x1A}, {0x12, 0x08}, {0x13, 0x15}, {0x14, 0x17}, {0x15, 0x1C},
    {0x16, 0x18}, {0x17, 0x0C}, {0x18, 0x12}, {0x19, 0x13}, {0x1A, 0x2F}, {0x1B, 0x30},
    {0x1E, 0x04}, {0x1F, 0x16}, {0x20, 0x07}, {0x21, 0x09}, {0x22, 0x0A}, {0x23, 0x0B},
    {0x24, 0x0D}, {0x25, 0x0E}, {0x26, 0x0F}, {0x27, 0x33}, {0x28, 0x34}, {0x29, 0x35},
    {0x2B, 0x31}, {0x2C, 0x1D}, {0x2D, 0x1B}, {0x2E, 0x06}, {0x2F, 0x19}, {0x30, 0x05},
    {0x31, 0x11}, {0x32, 0x10}, {0x33, 0x36}, {0x34, 0x37}, {0x35, 0x38}, {0x37, 0x55},
    {0x39, 0x2C}, {0x47, 0x5F}, {0x48, 0x60}, {0x49, 0x61}, {0x4A, 0x56}, {0x4B, 0x5C},
    {0x4C, 0x5D}, {0x4D, 0x5E}, {0x4E, 0x57}, {0x4F, 0x59}, {0x50, 0x5A}, {0x51, 0x5B},
    {0x52, 0x62}, {0x53, 0x63},
};

// The keypad slash is the one E0-prefixed key with a character.
constexpr quint16 evdevKeypadSlash = 98;
constexpr quint16 set1KeypadSlash = 0x135;
constexpr quint16 keypadSlashUsage = 0x54;
constexpr quint32 xkbOffset = 8;

std::optional<quint32> fromSet1(quint32 code)
{
    // Set-1 code 0x1E finds usage 0x04, which becomes 0x00070004 with the page in the high half.
    // An E0-prefixed code such as 0x11C is larger than any table entry, so it ends as none.
    const auto *found = std::ranges::find_if(set1ToUsage, [code](const auto &entry) { return entry.first == code; });
    if (found == std::end(set1ToUsage))
        return std::nullopt;
    return NativeKeys::keyboardPage | found->second;
}

std::optional<quint32> fromXkb(quint32 keycode)
{
    // The subtraction below is unsigned, so a keycode under 8 would wrap round to a huge number.
    if (keycode < xkbOffset)
        return std::nullopt;
    // Keycode 38 becomes 30, which is 0x1E in the table.
    const quint32 evdev = keycode - xkbOffset;
    if (evdev == evdevKeypadSlash)
        return NativeKeys::keyboardPage | keypadSlashUsage;
    return fromSet1(evdev);
}

std::optional<quint32> fromWindows(quint32 scanCode)
{
    if (scanCode == set1KeypadSlash)
        return NativeKeys::keyboardPage | keypadSlashUsage;
    return fromSet1(scanCode);
}

// X11 state masks (wayland's xkb masks use the same bits with the usual keymaps).
constexpr quint32 x11Shift = 0x01;
constexpr quint32 x11Lock = 0x02;
// Bits Qt's Windows key mapper sets from GetKeyState.
constexpr quint32 windowsShiftAny = 0x11;
constexpr quint32 windowsCapsLock = 0x100;

}

std::optional<quint32> NativeKeys::hidUsage(Platform platform, quint32 nativeScanCode)
{
    return platform == Platform::windows ? fromWindows(nativeScanCode) : fromXkb(nativeScanCode);
}

bool NativeKeys::shift(Platform platform, quint32 nativeModifiers)
{
    // The Windows mask holds two bits, and either one alone counts as Shift.
    return nativeModifiers & (platform == Platform::windows ? windowsShiftAny : x11Shift);
}

bool NativeKeys::capsLock(Platform platform, quint32 nativeModifiers)
{
    return nativeModifiers & (platform == Platform::windows ? windowsCapsLock : x11Lock);
}
