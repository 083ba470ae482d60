#pragma once

// The Windows protector: the data-protection API under the current Windows
// user. Kept free of Qt so that it builds with the bare mingw-w64 toolchain.

#include <stdexcept>
#include <vector>

namespace win32 {

using Bytes = std::vector<unsigned char>;

class DpapiError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DpapiProtector {
public:
    // Raises DpapiError "CryptProtectData failed" when the API refuses.
    static Bytes protect(const Bytes &data, const Bytes &entropy);
    // Raises DpapiError "CryptUnprotectData failed" for another user's data,
    // damaged data or the wrong entropy.
    static Bytes unprotect(const Bytes &sealed, const Bytes &entropy);
};

}
