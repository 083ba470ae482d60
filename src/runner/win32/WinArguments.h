#pragma once

// The program's command-line arguments on Windows, as UTF-8 texts. Kept free
// of Qt so that it builds with the bare mingw-w64 toolchain.

#include <string>
#include <vector>

namespace win32 {

class WinArguments {
public:
    // The longest part of one argument that is converted, in UTF-16 units.
    static constexpr int longestArgument = 32767;

    // Every argument but the program's own, in order; empty when the command
    // line cannot be split.
    static std::vector<std::string> CommandLineArguments();
    // A null or empty argument, or one that is not valid UTF-16 (an unpaired
    // surrogate), becomes the empty text.
    static std::string Utf8FromArgument(const wchar_t *argument);
};

}
