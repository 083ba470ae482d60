/*
 * Splits the process's command line by the shell's rules and converts each part after the first to
 * UTF-8, measuring before writing so that a text is allocated once at its exact size.
 */
#include "runner/win32/WinArguments.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cwchar>

namespace win32 {

std::vector<std::string> WinArguments::CommandLineArguments()
{
    int count = 0;
    wchar_t **arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!arguments)
        return {};
    std::vector<std::string> texts;
    for (int i = 1; i < count; ++i)
        texts.push_back(Utf8FromArgument(arguments[i]));
    ::LocalFree(arguments);
    return texts;
}

std::string WinArguments::Utf8FromArgument(const wchar_t *argument)
{
    if (!argument || !*argument)
        return {};
    // The length leaves out the terminator, so the byte count does too and the text gets no
    // trailing zero.
    const int units = int(std::min(std::wcslen(argument), size_t(longestArgument)));
    const int bytes = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, argument, units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return {};
    std::string text(size_t(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, argument, units, text.data(), bytes, nullptr, nullptr);
    return text;
}

}
