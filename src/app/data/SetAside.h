#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// Moves a damaged database file aside under a dated name, with its journal
// files, and keeps the two newest such copies.
class SetAside {
public:
    static constexpr int keptCopies = 2;

    // The free name: the path, ".damaged-" and the local time as yyyyMMdd-HHmmss,
    // then "-2", "-3", ... while that is taken.
    static QString freeName(const QString &path);
    // Renames the file and its companions to `copy`; throws when the file itself cannot move.
    static void moveAside(const QString &path, const QString &copy);
    // The copies of the file in its folder, by full path, newest first.
    static QStringList copiesOf(const QString &path);
    // Deletes all but the newest copies, never one named in `keep`.
    static void tidy(const QString &path, const QSet<QString> &keep);
    static void removeWithCompanions(const QString &path);

    static const QStringList &companions();
};
