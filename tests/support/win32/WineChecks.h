#pragma once

// The tally of a test program that runs under wine64: each check is printed
// with its outcome. Kept free of Qt, like the code under test.

#include <cstdio>
#include <string>

namespace wine_checks {

inline int passed = 0;
inline int failed = 0;

inline void check(bool ok, const std::string &what)
{
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    ++(ok ? passed : failed);
}

// Prints the tally; the exit code: 0 when something was checked and nothing failed.
inline int summary()
{
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 && passed > 0 ? 0 : 1;
}

}
