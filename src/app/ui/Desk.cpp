/*
 * Copies phone numbers to the clipboard and saves shared files in an export folder below the
 * user's documents. shareFile() writes the file before it awaits anything, then asks the current
 * FileReveal to show it and falls back to a message with the path. save() cleans the name, checks
 * where the path really leads and only then writes. Failures on the way are thrown as FileError.
 */
#include "ui/Desk.h"

#include "core/FileError.h"
#include "core/L.h"
#include "core/OwnerOnly.h"
#include "ui/DesktopReveal.h"
#include "ui/widgets.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString exportFolderName = QStringLiteral("Qel Didov");
// A folder needs the execute bit as well, or its owner could not enter it.
constexpr QFileDevice::Permissions ownerOnlyFolder = OwnerOnly::permissions | QFileDevice::ExeOwner;
// Room below the 255-byte limit of file systems for QSaveFile's temporary suffix.
constexpr qsizetype maxNameBytes = 200;
constexpr qsizetype maxExtensionLength = 16;
// Characters Windows does not allow in a name; ':' would even open a hidden stream.
const QString forbidden = QStringLiteral("<>:\"/\\|?*");

bool isReservedDeviceName(const QString &name)
{
    static const QStringList plain{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                   QStringLiteral("NUL")};
    // Windows reserves these names with any extension and in any case, so only the part before the
    // first dot counts: "con.txt" is caught as CON.
    const QString stem = name.section(u'.', 0, 0).trimmed().toUpper();
    if (plain.contains(stem))
        return true;
    const bool numbered = stem.size() == 4 && (stem.startsWith(u"COM") || stem.startsWith(u"LPT"));
    // isDigit() also accepts digits of other scripts; the limit of 128 leaves only 0 to 9.
    return numbered && stem.at(3).isDigit() && stem.at(3).unicode() < 128;
}

void chopTrailingDotsAndBlanks(QString &name)
{
    while (name.endsWith(u'.') || name.endsWith(u' '))
        name.chop(1);
}

void chopLastCharacter(QString &text)
{
    // A character outside the basic plane takes two units, and removing just one would leave half
    // a surrogate pair.
    text.chop(text.size() >= 2 && text.back().isLowSurrogate() ? 2 : 1);
}

// Cuts the stem, never the extension, until the name fits.
QString fitted(const QString &name)
{
    if (name.toUtf8().size() <= maxNameBytes)
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot does not start an extension, and an overlong one is cut like the rest. With
    // 300 letters "a" and ".pdf", the extension takes 4 bytes, the room is 196, and the result has
    // exactly 200.
    const bool keepsExtension = dot > 0 && name.size() - dot <= maxExtensionLength;
    QString stem = keepsExtension ? name.left(dot) : name;
    const QString extension = keepsExtension ? name.mid(dot) : QString();
    const qsizetype room = maxNameBytes - extension.toUtf8().size();
    while (!stem.isEmpty() && stem.toUtf8().size() > room)
        chopLastCharacter(stem);
    return stem + extension;
}

// A plain name inside the folder, whatever the server put in it.
QString safeName(const QString &fileName)
{
    QString name;
    name.reserve(fileName.size());
    for (const QChar c : fileName) {
        const bool control = c.unicode() < 32 || c.unicode() == 127;
        // Separators become underscores too, so "a/b:c.pdf" turns into the single name
        // "a_b_c.pdf".
        name += control || forbidden.contains(c) ? QChar(u'_') : c;
    }
    name = fitted(name.trimmed());
    // Runs after the cut, which may itself leave a dot or a blank at the end; Windows drops those
    // from names.
    chopTrailingDotsAndBlanks(name);
    // A name made only of dots, such as "..", ends up empty here and must not be joined to the
    // folder as it is.
    if (name.isEmpty())
        return QStringLiteral("_");
    if (isReservedDeviceName(name))
        name.prepend(u'_');
    return name;
}

// The folder the bytes would really land in, following a link as QSaveFile does.
QString resolvedParent(const QString &path)
{
    const QFileInfo target(path);
    const QString real = target.isSymLink() ? target.symLinkTarget() : target.absoluteFilePath();
    // The canonical path is empty when the folder does not exist, so a link into a missing folder
    // fails the comparison in save().
    return QFileInfo(QFileInfo(real).absolutePath()).canonicalFilePath();
}

QString exportFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // An empty path would make QDir use the current directory, and the exports would land there.
    if (documents.isEmpty())
        throw FileError(QStringLiteral("there is no documents folder"));
    const QString folder = QDir(documents).filePath(exportFolderName);
    // The exports hold the company's figures: the user's alone, as the data folder, whatever the umask.
    const bool made = QDir(folder).exists() || (QDir().mkpath(documents) && QDir().mkdir(folder, ownerOnlyFolder));
    // Applied to an existing folder too, since the permissions given to mkdir() reach only a new
    // one.
    if (!made || !QFile::setPermissions(folder, ownerOnlyFolder))
        throw FileError(QStringLiteral("%1: the folder cannot be created").arg(folder));
    return folder;
}

}

std::shared_ptr<FileReveal> &Desk::reveal()
{
    // Returned by reference, so the two test functions can replace the object that shareFile()
    // uses.
    static std::shared_ptr<FileReveal> current = std::make_shared<DesktopReveal>();
    return current;
}

QCoro::Task<> Desk::dial(QPointer<QWidget> context, QString phone)
{
    const QString number = phone.trimmed();
    if (number.isEmpty())
        co_return;
    // Comes before the page is tested: the number is copied even when there is no page left to
    // confirm it on.
    QGuiApplication::clipboard()->setText(number);
    if (!context)
        co_return;
    const QString copied = L::f(QStringLiteral("win.copied"), {number});
    co_await message(context, QString(), copied);
}

QCoro::Task<> Desk::shareFile(QPointer<QWidget> context, QString fileName, QByteArray bytes, QString title)
{
    const QString path = save(fileName, bytes);
    // This copy keeps the object alive during the wait, even if the shared one is replaced
    // meanwhile.
    const std::shared_ptr<FileReveal> revealer = reveal();
    const bool shown = co_await revealer->reveal(path);
    if (shown || !context)
        co_return;
    const QString where = L::f(QStringLiteral("win.saved"), {QDir::toNativeSeparators(path)});
    co_await message(context, title, where);
}

QString Desk::save(const QString &fileName, const QByteArray &bytes)
{
    const QString folder = exportFolder();
    const QString path = QDir(folder).filePath(safeName(fileName));
    if (resolvedParent(path) != QFileInfo(folder).canonicalFilePath())
        throw FileError(QStringLiteral("%1: outside the export folder").arg(path));
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed or short
    // write leaves an earlier file as it was. The permissions are narrowed before the first byte
    // is written.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(OwnerOnly::permissions) ||
        file.write(bytes) != bytes.size() || !file.commit())
        throw FileError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    return path;
}

QCoro::Task<> Desk::message(QPointer<QWidget> context, QString title, QString text)
{
    if (!context)
        co_return;
    co_await widgets::showMessage(context, title, text);
}

void Desk::useRevealForTest(std::shared_ptr<FileReveal> r) { reveal() = std::move(r); }

void Desk::resetForTest() { reveal() = std::make_shared<DesktopReveal>(); }
