/*
 * Decides by a named mutex whether the program already runs in this logon, and finds and raises
 * the running one's window. RaiseRunningInstance polls RunningInstanceWindow, which walks the
 * top-level windows through FindRunningInstance and gets the result back in a Search on its own
 * stack. A window counts only when its class, its process and its image name all fit. The two
 * mutex handles are the only state kept between calls.
 */
#include "runner/win32/WinInstance.h"

#include <cwchar>
#include <cwctype>

namespace win32 {

namespace {

constexpr int classNameBuffer = 64;
constexpr DWORD imagePathBuffer = 520;
// The running start takes the mutex before its window exists, and a loaded
// machine can keep it that way for seconds.
constexpr ULONGLONG windowWaitMs = 10000;
constexpr DWORD windowPollMs = 100;

struct Search {
    DWORD self = 0;
    HWND found = nullptr;
};

// Held for the whole run, so a new start is turned away until this process ends.
HANDLE localMutex = nullptr;
HANDLE globalMutex = nullptr;

}

bool WinInstance::AnotherInstanceRuns()
{
    ::SetLastError(ERROR_SUCCESS);
    localMutex = ::CreateMutexW(nullptr, FALSE, mutexName);
    // Read before the second CreateMutexW, which sets the error code anew and would let the global
    // mutex decide.
    const DWORD error = ::GetLastError();
    // Exists while an instance runs in any logon; nothing decides by it.
    globalMutex = ::CreateMutexW(nullptr, FALSE, globalMutexName);
    return error == ERROR_ALREADY_EXISTS;
}

BOOL CALLBACK WinInstance::FindRunningInstance(HWND window, LPARAM search)
{
    auto *state = reinterpret_cast<Search *>(search);
    wchar_t name[classNameBuffer] = {};
    if (::GetClassNameW(window, name, classNameBuffer) == 0 || std::wcscmp(name, windowClass) != 0)
        return TRUE;
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    if (process == state->self || ProcessImageName(process) != imageName)
        return TRUE;
    state->found = window;
    // FALSE ends the walk at the first match; the TRUE returns above go on to the next window.
    return FALSE;
}

HWND WinInstance::RunningInstanceWindow()
{
    Search search;
    search.self = ::GetCurrentProcessId();
    ::EnumWindows(&WinInstance::FindRunningInstance, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool WinInstance::RaiseRunningInstance()
{
    const ULONGLONG giveUp = ::GetTickCount64() + windowWaitMs;
    HWND window = RunningInstanceWindow();
    while (!window && ::GetTickCount64() < giveUp) {
        ::Sleep(windowPollMs);
        window = RunningInstanceWindow();
    }
    if (!window)
        return false;
    ::ShowWindow(window, ::IsIconic(window) ? SW_RESTORE : SW_SHOW);
    ::SetForegroundWindow(window);
    return true;
}

std::wstring WinInstance::ProcessImageName(DWORD processId)
{
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process)
        return {};
    wchar_t path[imagePathBuffer] = {};
    DWORD length = imagePathBuffer;
    const BOOL read = ::QueryFullProcessImageNameW(process, 0, path, &length);
    ::CloseHandle(process);
    if (!read)
        return {};
    // On success the length holds the characters written, without the terminator. A path ending in
    // "\Bin\QelField.exe" gives "qelfield.exe", which can equal imageName because that is lower
    // case too.
    const std::wstring whole(path, length);
    const size_t cut = whole.find_last_of(L"\\/");
    std::wstring name = cut == std::wstring::npos ? whole : whole.substr(cut + 1);
    for (wchar_t &c : name)
        c = wchar_t(std::towlower(c));
    return name;
}

}
