/*
 * Moves a damaged database out of the way and limits how many such copies stay on disk. A caller
 * gets an unused name, moves the file there, and can then tidy, which lists the copies by their
 * name pattern and deletes the older ones with their journal files.
 */
#include "data/SetAside.h"

#include "core/Clock.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <stdexcept>

const QStringList &SetAside::companions()
{
    static const QStringList suffixes = {"-journal", "-wal", "-shm"};
    return suffixes;
}

QString SetAside::freeName(const QString &path)
{
    const QString base = path + ".damaged-" + Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    // Counting starts at 2 because the plain name is the first copy of that second.
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + '-' + QString::number(n);
    return name;
}

void SetAside::moveAside(const QString &path, const QString &copy)
{
    // The main file goes first: if it cannot move, the throw leaves the journal files still beside
    // it under their old names.
    if (!QFile::rename(path, copy))
        throw std::runtime_error(("cannot move the damaged file aside: " + path).toStdString());
    for (const QString &suffix : companions()) {
        if (QFile::exists(path + suffix))
            QFile::rename(path + suffix, copy + suffix);
    }
}

void SetAside::removeWithCompanions(const QString &path)
{
    QFile::remove(path);
    for (const QString &suffix : companions())
        QFile::remove(path + suffix);
}

QStringList SetAside::copiesOf(const QString &path)
{
    const QFileInfo db(path);
    // The tail allows only digits and hyphens, so a copy's own "-wal" or "-shm" file is not
    // counted as a copy. The file name is escaped because its dots would otherwise match any
    // character.
    const QRegularExpression copyName('^' + QRegularExpression::escape(db.fileName() + ".damaged-") + "[0-9-]+$");
    QStringList copies;
    for (const QString &name : QDir(db.absolutePath()).entryList(QDir::Files)) {
        if (copyName.match(name).hasMatch())
            copies << db.absolutePath() + '/' + name;
    }
    // The timestamp is fixed in width with the year first, so descending text order puts later
    // times first.
    std::sort(copies.begin(), copies.end(), std::greater<>());
    return copies;
}

void SetAside::tidy(const QString &path, const QSet<QString> &keep)
{
    // Skips the two newest: of three copies only the third is considered, and with two or fewer
    // the list is empty.
    for (const QString &copy : copiesOf(path).mid(keptCopies)) {
        if (!keep.contains(copy))
            removeWithCompanions(copy);
    }
}
