#pragma once

#include <QString>
#include <exception>

// What a failure of the device's database comes from, as far as the user can act on it:
// damage, which the data repair's fresh start mends, or storage that refuses for now (a full
// disk, a folder that cannot be written, a file another program holds), where the data is
// sound and trying again once the cause is gone succeeds.
class StorageFault {
public:
    enum class Cause { None, Damage, DiskFull, ReadOnly, InUse, Unreadable };

    static Cause causeOf(std::exception_ptr error);
    static Cause causeOfCode(int sqliteCode);
    // Full, read-only or in use: nothing is damaged.
    static bool refuses(Cause cause);
    // The text that names the cause, in the interface language.
    static QString text(Cause cause);
};
