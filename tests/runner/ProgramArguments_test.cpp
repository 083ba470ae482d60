/*
 * Checks how raw command-line bytes become QStrings: valid UTF-8 is kept exactly, and anything
 * malformed turns into an empty string.
 */
#include "runner/ProgramArguments.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgramArguments, EachArgumentBecomesItsTextOrEmptyWhenNotUtf8)
{
    // "a\xff" "b" is split in two because a hex escape would otherwise take the b as another
    // digit.
    const struct {
        const char *what;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"plain", "--demo", QStringLiteral("--demo")},
        {"Arabic", "قيل ديدوف", QStringLiteral("قيل ديدوف")},
        {"empty", "", QString()},
        {"byte order mark kept", "\xef\xbb\xbfx", QStringLiteral("\ufeffx")},
        {"four-byte character", "\xf0\x9f\x93\x8d", QStringLiteral("\U0001F4CD")},
        {"stray byte", "a\xff" "b", QString()},
        {"cut sequence", "a\xd8", QString()},
        {"overlong encoding", "\xc0\xaf", QString()},
        {"encoded surrogate", "\xed\xa0\x80", QString()},
        {"above the last code point", "\xf4\x90\x80\x80", QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ProgramArguments::FromUtf8(c.bytes), c.text) << c.what;
}

TEST(ProgramArguments, ProgramIsDroppedAndPlacesStay)
{
    // The invalid byte and the empty argument both leave an empty string, so "three" keeps its
    // place as the fourth argument.
    const char *argv[] = {"qelfield", "one", "\xff", "", "three"};
    EXPECT_EQ(ProgramArguments::FromArgv(5, argv),
              QStringList({QStringLiteral("one"), QString(), QString(), QStringLiteral("three")}));
    EXPECT_EQ(ProgramArguments::FromArgv(1, argv), QStringList());
}

}
