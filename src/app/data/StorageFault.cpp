/*
 * Sorts a caught failure into a cause the user can act on and picks the text shown for it. causeOf
 * unwraps the exception and hands SQLite codes to causeOfCode; refuses and text then work from the
 * cause alone.
 */
#include "data/StorageFault.h"

#include "core/AppPaths.h"
#include "core/FileError.h"
#include "core/L.h"
#include "data/SqliteError.h"

#include <QStorageInfo>
#include <sqlite3.h>

StorageFault::Cause StorageFault::causeOfCode(int sqliteCode)
{
    // Extended result codes keep the primary code in their low byte: SQLITE_BUSY_SNAPSHOT, 517,
    // masks to 5, which is SQLITE_BUSY.
    switch (sqliteCode & 0xff) {
    case SQLITE_FULL:
        return Cause::DiskFull;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
        return Cause::ReadOnly;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Cause::InUse;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return Cause::Damage;
    default:
        return Cause::Unreadable;
    }
}

StorageFault::Cause StorageFault::causeOf(std::exception_ptr error)
{
    if (!error)
        return Cause::None;
    try {
        std::rethrow_exception(error);
    } catch (const SqliteError &e) {
        return causeOfCode(e.code());
    } catch (const FileError &) {
        // The file system's reason comes as a text in the system's language; a volume with no
        // room left says enough.
        const QString folder = AppPaths::dataIfKnown();
        // Only exactly zero counts as full: an invalid volume reports -1 bytes and gives None, as
        // an unknown folder does.
        return !folder.isEmpty() && QStorageInfo(folder).bytesAvailable() == 0 ? Cause::DiskFull : Cause::None;
    } catch (...) {
        return Cause::None;
    }
}

bool StorageFault::refuses(Cause cause)
{
    return cause == Cause::DiskFull || cause == Cause::ReadOnly || cause == Cause::InUse;
}

QString StorageFault::text(Cause cause)
{
    switch (cause) {
    case Cause::DiskFull:
        return L::t(QStringLiteral("rep.full"));
    case Cause::ReadOnly:
        return L::t(QStringLiteral("rep.readOnly"));
    case Cause::InUse:
        return L::t(QStringLiteral("rep.inUse"));
    default:
        return L::t(QStringLiteral("rep.cant"));
    }
}
