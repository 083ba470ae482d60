// Runs under wine64: the Windows protector against the real data-protection API.

#include "core/win32/DpapiProtector.h"
#include "support/win32/WineChecks.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

using win32::Bytes;
using win32::DpapiError;
using win32::DpapiProtector;
using wine_checks::check;

namespace {

Bytes bytesOf(const std::string &text) { return Bytes(text.begin(), text.end()); }

// An empty needle is found at the start of any haystack that is not empty, so callers should pass
// real bytes; the call below passes eight.
bool contains(const Bytes &haystack, const Bytes &needle)
{
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// The message of the DpapiError the call raises; empty when it raises none.
std::string failureOf(const std::function<void()> &call)
{
    // Only DpapiError is turned into text. Another exception passes through refusals() to the
    // handler in main() and ends the run as a failed check.
    try {
        call();
    } catch (const DpapiError &e) {
        return e.what();
    }
    return {};
}

const Bytes entropy = bytesOf("RidizuzedMerchants:qm-seal");

void roundTrips()
{
    const struct {
        const char *what;
        Bytes data;
    } cases[] = {
        {"empty data", {}},
        {"a saved sign-in", bytesOf(R"({"Slug":"acme","Password":"s3cret-pass"})")},
        {"bytes with zeros", Bytes{0, 1, 0, 255, 0}},
        {"64 KiB", Bytes(65536, 'p')},
    };
    for (const auto &c : cases) {
        const Bytes sealed = DpapiProtector::protect(c.data, entropy);
        check(DpapiProtector::unprotect(sealed, entropy) == c.data, std::string("round trip: ") + c.what);
        // The size test also keeps begin() + 8 inside the data: the empty case and the five-byte
        // case have no eight bytes to take.
        if (c.data.size() >= 8)
            check(!contains(sealed, Bytes(c.data.begin(), c.data.begin() + 8)),
                  std::string("no trace of the data: ") + c.what);
    }
    const Bytes sealed = DpapiProtector::protect(bytesOf("x"), {});
    check(DpapiProtector::unprotect(sealed, {}) == bytesOf("x"), "round trip without entropy");
}

void refusals()
{
    const Bytes sealed = DpapiProtector::protect(bytesOf("the saved sign-in"), entropy);
    // Works on a copy, so the cases do not add up their damage. The index must be below
    // sealed.size().
    const auto flipped = [&sealed](size_t at) {
        Bytes copy = sealed;
        copy[at] ^= 0x01;
        return copy;
    };
    const struct {
        const char *what;
        Bytes sealed;
        Bytes entropy;
    } cases[] = {
        {"wrong entropy", sealed, bytesOf("RidizuzedMerchants:qm-seaL")},
        {"no entropy", sealed, {}},
        {"damaged in the middle", flipped(sealed.size() / 2), entropy},
        {"damaged at the end", flipped(sealed.size() - 1), entropy},
        {"cut short", Bytes(sealed.begin(), sealed.end() - 1), entropy},
        {"not a blob", bytesOf("plain text, never protected"), entropy},
        {"empty", {}, entropy},
    };
    for (const auto &c : cases) {
        const std::string failure = failureOf([&c] { DpapiProtector::unprotect(c.sealed, c.entropy); });
        // The exact text is compared, so a call that raises nothing (empty text) fails the check
        // just as one refused with another message does. The text goes into the label to show
        // which of the two it was.
        check(failure == "CryptUnprotectData failed", std::string("refused: ") + c.what + " (" + failure + ")");
    }
}

}

// An exception out of roundTrips() skips refusals(), but it still counts as a failed check, so the
// summary that gives the exit code includes it.
int main()
{
    try {
        roundTrips();
        refusals();
    } catch (const std::exception &e) {
        check(false, std::string("unexpected failure: ") + e.what());
    }
    return wine_checks::summary();
}
