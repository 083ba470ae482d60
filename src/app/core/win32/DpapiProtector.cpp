/*
 * Seals and opens bytes through two crypt32 functions looked up at run time. Both methods take the
 * same path: wrap data and entropy in input blobs, call the function with prompts forbidden, and
 * copy the result out of an output blob. The wrappers free their memory on the way out, also when
 * DpapiError is thrown for a missing function or a failed call.
 */
#include "core/win32/DpapiProtector.h"

#include <windows.h>
#include <dpapi.h>

#include <cstdlib>
#include <cstring>

namespace win32 {

namespace {

using ProtectFn = decltype(&::CryptProtectData);
using UnprotectFn = decltype(&::CryptUnprotectData);

// The flag that forbids any prompt; without the machine-wide flag only the
// same Windows user can unprotect.
constexpr DWORD uiForbidden = 0x1;

struct Api {
    ProtectFn protect = nullptr;
    UnprotectFn unprotect = nullptr;
};

// crypt32 is opened once per process, on first use.
const Api &api()
{
    // The module is not unloaded, so the pointers stay good for the life of the process. If the
    // library or a function is not found they stay null, which the callers test before calling.
    static const Api loaded = [] {
        Api found;
        if (HMODULE crypt32 = ::LoadLibraryW(L"crypt32.dll")) {
            found.protect = reinterpret_cast<ProtectFn>(
                reinterpret_cast<void *>(::GetProcAddress(crypt32, "CryptProtectData")));
            found.unprotect = reinterpret_cast<UnprotectFn>(
                reinterpret_cast<void *>(::GetProcAddress(crypt32, "CryptUnprotectData")));
        }
        return found;
    }();
    return loaded;
}

// A zero-filled blob and buffer (one byte at least, even for no data), freed
// whatever the call's outcome.
class InputBlob {
public:
    explicit InputBlob(const Bytes &bytes)
        : blob_(static_cast<DATA_BLOB *>(std::calloc(1, sizeof(DATA_BLOB)))),
          buffer_(static_cast<BYTE *>(std::calloc(bytes.empty() ? 1 : bytes.size(), 1)))
    {
        if (!blob_ || !buffer_) {
            // The destructor does not run for an object whose constructor throws, so whichever
            // allocation succeeded is freed here; free() ignores the null one.
            release();
            throw std::bad_alloc();
        }
        if (!bytes.empty())
            std::memcpy(buffer_, bytes.data(), bytes.size());
        // The true size, so empty input is passed as length 0 with a pointer that is not null.
        blob_->cbData = DWORD(bytes.size());
        blob_->pbData = buffer_;
    }
    ~InputBlob() { release(); }
    InputBlob(const InputBlob &) = delete;
    InputBlob &operator=(const InputBlob &) = delete;
    DATA_BLOB *get() const { return blob_; }

private:
    void release()
    {
        std::free(buffer_);
        std::free(blob_);
        buffer_ = nullptr;
        blob_ = nullptr;
    }
    DATA_BLOB *blob_;
    BYTE *buffer_;
};

// The API's output buffer belongs to the system allocator: copied out, then
// handed back with LocalFree.
class OutputBlob {
public:
    OutputBlob() : blob_(static_cast<DATA_BLOB *>(std::calloc(1, sizeof(DATA_BLOB))))
    {
        if (!blob_)
            throw std::bad_alloc();
    }
    ~OutputBlob()
    {
        // Still null from calloc when the API was not called.
        if (blob_->pbData)
            ::LocalFree(blob_->pbData);
        std::free(blob_);
    }
    // A copy would free the same two allocations twice.
    OutputBlob(const OutputBlob &) = delete;
    OutputBlob &operator=(const OutputBlob &) = delete;
    DATA_BLOB *get() const { return blob_; }
    Bytes bytes() const { return Bytes(blob_->pbData, blob_->pbData + blob_->cbData); }

private:
    DATA_BLOB *blob_;
};

}

Bytes DpapiProtector::protect(const Bytes &data, const Bytes &entropy)
{
    const InputBlob in(data);
    const InputBlob salt(entropy);
    const OutputBlob out;
    const ProtectFn call = api().protect;
    if (!call || !call(in.get(), nullptr, salt.get(), nullptr, nullptr, uiForbidden, out.get()))
        throw DpapiError("CryptProtectData failed");
    return out.bytes();
}

Bytes DpapiProtector::unprotect(const Bytes &sealed, const Bytes &entropy)
{
    const InputBlob in(sealed);
    const InputBlob salt(entropy);
    const OutputBlob out;
    const UnprotectFn call = api().unprotect;
    if (!call || !call(in.get(), nullptr, salt.get(), nullptr, nullptr, uiForbidden, out.get()))
        throw DpapiError("CryptUnprotectData failed");
    return out.bytes();
}

}
