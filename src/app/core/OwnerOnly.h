#pragma once

#include <QFileDevice>
#include <QString>

class QFile;

// The files the application writes in its data folder are for its user alone, from
// the moment they exist: the folder's own mode is not the only guard.
class OwnerOnly {
public:
    static constexpr QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

    // Opens the file for appending; a file it creates is owner-only.
    static bool openAppend(QFile &file);
    // Creates the file empty and owner-only unless it exists (a database SQLite is about to open).
    static void createIfMissing(const QString &path);
    // Copies a file into a new owner-only one; false when the target exists or a step fails.
    static bool copy(const QString &from, const QString &to);
};
