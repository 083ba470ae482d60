#pragma once

#include <QSet>
#include <QString>

// Moves a damaged database file aside under a dated name, with its journal
// files, and keeps the two newest such copies.
class SetAside {
public:
    static constexpr int keptCopies = 2;

    // The free name: the path, ".damaged-" and the local time as yyyyMMdd-HHmmss,
    // then "-2", "-3", ... while that is taken.
    static QString freeName(const QString &path);
    // Renames the file and its companions; throws when the file itself cannot move.
    static QString moveAside(const QString &path);
    // Deletes all but the newest copies, never one named in `keep`.
    static void tidy(const QString &path, const QSet<QString> &keep);
    static void removeWithCompanions(const QString &path);

    static const QStringList &companions();
};
