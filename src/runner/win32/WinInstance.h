#pragma once

// The Windows side of the single instance: one running program per logon,
// decided by a named mutex, and the running one found again by its main
// window. Kept free of Qt so that it builds with the bare mingw-w64 toolchain.

#include <windows.h>

#include <string>

namespace win32 {

class WinInstance {
public:
    static constexpr const wchar_t *mutexName = L"QelRorodRunning";
    static constexpr const wchar_t *globalMutexName = L"Global\\QelRorodRunning";
    static constexpr const wchar_t *windowClass = L"RUNNER_MAIN_WINDOW";
    static constexpr const wchar_t *imageName = L"qelfield.exe";

    // Creates both named mutexes, which stay open until the process ends; true
    // when the per-logon one existed already. Any other failure lets the
    // program start as the first.
    static bool AnotherInstanceRuns();
    // The main window of another process started from "qelfield.exe", or null.
    static HWND RunningInstanceWindow();
    // Shows that window, restored when it is minimised, and brings it to the
    // front; false when none appears within a few seconds (the caller ends all
    // the same).
    static bool RaiseRunningInstance();
    // The file name of a process's image, lower-cased; empty when the process
    // cannot be opened or its path cannot be read.
    static std::wstring ProcessImageName(DWORD processId);

private:
    static BOOL CALLBACK FindRunningInstance(HWND window, LPARAM search);
};

}
