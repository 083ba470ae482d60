/*
 * Hands the owner-only permissions to the open call that creates a file, so it never exists with
 * wider ones.
 */
#include "core/OwnerOnly.h"

#include <QFile>

namespace {

constexpr qint64 copyChunk = 1 << 20;

}

bool OwnerOnly::openAppend(QFile &file) { return file.open(QIODevice::WriteOnly | QIODevice::Append, permissions); }

void OwnerOnly::createIfMissing(const QString &path)
{
    QFile file(path);
    // NewOnly leaves the file untouched if it appeared after the check.
    if (!file.exists())
        file.open(QIODevice::WriteOnly | QIODevice::NewOnly, permissions);
}

bool OwnerOnly::copy(const QString &from, const QString &to)
{
    QFile source(from);
    QFile target(to);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly | QIODevice::NewOnly, permissions))
        return false;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(copyChunk);
        // An empty chunk before the end is a failed read. The partial target is removed, as it
        // would otherwise make the next copy fail on NewOnly.
        if (chunk.isEmpty() || target.write(chunk) != chunk.size()) {
            target.remove();
            return false;
        }
    }
    return target.flush();
}
