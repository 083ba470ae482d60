// Runs under wine64 as "qelfield.exe", the image name a later start looks for.
//   qelfield.exe --checks "two words" "" last   the argument, image-name and theme checks
//   qelfield.exe                                 a start of the program: the first one opens a
//                                                minimised main window and waits to be raised,
//                                                a later one raises it and ends
#include "runner/win32/WinArguments.h"
#include "runner/win32/WinInstance.h"
#include "runner/win32/WinTitleBar.h"
#include "support/win32/WineChecks.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using win32::WinArguments;
using win32::WinInstance;
using win32::WinTitleBar;
using wine_checks::check;

namespace {

void say(const char *line)
{
    // Flushed line by line, so a reader on a pipe gets it while this process is still waiting.
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void argumentChecks()
{
    // A high surrogate needs a low one right after it; here a "b" follows. The whole argument is
    // then expected to come back empty, not just the part before the break.
    const wchar_t cutSurrogate[] = {L'a', 0xD800, L'b', 0};
    const wchar_t lateSurrogate[] = {L'a', 0xDC00, 0};
    // The two units make one character, 0x10000 + (0x3D << 10) + 0xCD = 0x1F4CD, which takes four
    // bytes in UTF-8.
    const wchar_t pair[] = {0xD83D, 0xDCCD, 0};
    const struct {
        const char *what;
        const wchar_t *argument;
        std::string text;
    } cases[] = {
        {"plain", L"--demo", "--demo"},
        {"Arabic", L"\x0642\x064A\x0644", "\xd9\x82\xd9\x8a\xd9\x84"},
        {"surrogate pair", pair, "\xf0\x9f\x93\x8d"},
        {"unpaired high surrogate", cutSurrogate, ""},
        {"unpaired low surrogate", lateSurrogate, ""},
        {"empty", L"", ""},
        {"null", nullptr, ""},
    };
    for (const auto &c : cases)
        check(WinArguments::Utf8FromArgument(c.argument) == c.text, std::string("argument: ") + c.what);

    // An "x" is one byte in UTF-8, so the size in bytes equals the number of units kept.
    const std::wstring longest(40000, L'x');
    check(WinArguments::Utf8FromArgument(longest.c_str()).size() == size_t(WinArguments::longestArgument),
          "argument: cut at 32767 units");

    // Matches the command line given at the top of the file, so the checks pass only when started
    // with exactly those arguments. The empty one must keep its place.
    const std::vector<std::string> expected = {"--checks", "two words", "", "last"};
    check(WinArguments::CommandLineArguments() == expected, "command line: program dropped, places kept");
}

void imageNameChecks()
{
    check(WinInstance::ProcessImageName(::GetCurrentProcessId()) == L"qelfield.exe", "image name of this process");
    check(WinInstance::ProcessImageName(0xFFFFFFF0).empty(), "image name of no process");
}

// Records what the title bar is given instead of asking the window manager.
BOOL recordedDark = -1;
DWORD recordedAttribute = 0;
int recordedCalls = 0;

HRESULT WINAPI recordAttribute(HWND, DWORD attribute, LPCVOID value, DWORD size)
{
    ++recordedCalls;
    recordedAttribute = attribute;
    // A value of another size is recorded as -1, which equals neither TRUE nor FALSE and so fails
    // a case that expects the mode applied.
    recordedDark = size == sizeof(BOOL) ? *static_cast<const BOOL *>(value) : -1;
    return S_OK;
}

void setTheme(DWORD type, const void *data, DWORD size)
{
    ::RegSetKeyValueW(HKEY_CURRENT_USER, WinTitleBar::themeKey, WinTitleBar::lightThemeValue, type, data, size);
}

// Works on the real value under HKEY_CURRENT_USER; the last case leaves it deleted.
void themeChecks()
{
    const DWORD dark = 0;
    const DWORD light = 1;
    const wchar_t text[] = L"0";
    const struct {
        const char *what;
        DWORD type; // REG_NONE: no value at all
        const void *data;
        DWORD size;
        bool applied;
        BOOL dark;
    } cases[] = {
        {"0: dark", REG_DWORD, &dark, sizeof dark, true, TRUE},
        {"1: light", REG_DWORD, &light, sizeof light, true, FALSE},
        {"a text, not a number", REG_SZ, text, sizeof text, false, -1},
        {"missing", REG_NONE, nullptr, 0, false, -1},
    };
    // Each case begins by deleting the value, so nothing is left from the one before; "missing"
    // depends on that.
    for (const auto &c : cases) {
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, WinTitleBar::themeKey, WinTitleBar::lightThemeValue);
        if (c.type != REG_NONE)
            setTheme(c.type, c.data, c.size);
        recordedCalls = 0;
        recordedDark = -1;
        const bool applied = WinTitleBar::ApplyDarkMode(nullptr, recordAttribute);
        // A stored 0 must lead to exactly one call with TRUE. Without a usable number there must
        // be no call at all, which leaves the recorded value at -1.
        check(applied == c.applied && recordedCalls == (c.applied ? 1 : 0) && recordedDark == c.dark &&
                  (!c.applied || recordedAttribute == WinTitleBar::immersiveDarkMode),
              std::string("title bar, AppsUseLightTheme ") + c.what);
    }
}

int runChecks()
{
    argumentChecks();
    imageNameChecks();
    themeChecks();
    return wine_checks::summary();
}

HWND openMainWindow()
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    // Registered under the name WinInstance holds, as a later start goes through WinInstance to
    // raise this window.
    windowClass.lpszClassName = WinInstance::windowClass;
    ::RegisterClassW(&windowClass);
    return ::CreateWindowExW(0, WinInstance::windowClass, L"Qel Didov", WS_OVERLAPPEDWINDOW, 10, 10, 1280, 720, nullptr,
                             nullptr, windowClass.hInstance, nullptr);
}

// The first start: a minimised main window that waits, within a bound, for a later start to raise it.
int runFirst()
{
    HWND window = openMainWindow();
    if (!window) {
        say("first: no window");
        return 1;
    }
    WinTitleBar::ApplyDarkMode(window);
    ::ShowWindow(window, SW_SHOWMINNOACTIVE);
    // Printed once the window is in place, so a test can take this line as the sign to launch the
    // later start.
    say(::IsIconic(window) ? "first: minimized" : "first: not minimized");
    const ULONGLONG giveUp = ::GetTickCount64() + 120000;
    ::SetTimer(nullptr, 0, 50, nullptr);
    MSG message;
    // GetMessageW blocks until a message comes. The 50 ms timer supplies one regularly, so the
    // bound and the window's state are looked at even when nothing else happens.
    while (::GetTickCount64() < giveUp && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::DispatchMessageW(&message);
        // Both tests are needed: a minimised window still counts as visible, and a hidden one need
        // not be minimised.
        if (!::IsIconic(window) && ::IsWindowVisible(window)) {
            say("first: restored");
            return 0;
        }
    }
    say("first: never raised");
    return 1;
}

}

int main(int argc, char **argv)
{
    // Decided before the search for another instance, so the checks run whether or not one is
    // open.
    if (argc > 1 && std::strcmp(argv[1], "--checks") == 0)
        return runChecks();
    if (WinInstance::AnotherInstanceRuns()) {
        // The exit code is 0 either way; only the printed line tells whether a window was raised.
        say(WinInstance::RaiseRunningInstance() ? "second: raised the running instance" : "second: no window to raise");
        return 0;
    }
    return runFirst();
}
