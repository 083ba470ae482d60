/*
 * Runs a one-time import of settings, sign-in and database, and returns its outcome as a report.
 * run passes the report by value through importFolder and checkOwnDatabase; each step returns an
 * extended copy, so a step that throws leaves the caller's report as it was. An error from
 * importFolder ends the run before the done marker is written, and the next run starts over. The
 * database has a marker of its own, so such a repeat does not copy it twice.
 */
#include "migrate/MauiImport.h"

#include "core/AppPaths.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "core/StackTrace.h"
#include "data/Creds.h"
#include "data/DataRepair.h"
#include "data/LocalDb.h"
#include "data/LocalStore.h"
#include "data/Settings.h"
#include "migrate/ImportError.h"
#include "migrate/MauiDbCopy.h"
#include "net/Js.h"
#include "net/Json.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <typeinfo>

namespace {

enum class PrefKind { Text, Flag, Whole };

// Keys missing from the table are treated as text, so a new flag or number must be listed here to
// be stored with its type.
PrefKind kindOf(const QString &key)
{
    static const QHash<QString, PrefKind> kinds = {
        {"ApiBaseUrlCloudMigrated", PrefKind::Flag}, {"UseManagedHttp", PrefKind::Flag},
        {"EscPrinterCut", PrefKind::Flag},           {"EscPrinterDirect", PrefKind::Flag},
        {"OfflineAutoSync", PrefKind::Flag},         {"scan.broadcast", PrefKind::Flag},
        {"scan.zebraProfile.v1", PrefKind::Flag},    {"EscPrinterWidth", PrefKind::Whole},
        {"EscPrinterCopies", PrefKind::Whole},       {"EscPrinterFeed", PrefKind::Whole},
        {"EscPrinterRaster", PrefKind::Whole},       {"PosViewMode", PrefKind::Whole},
        {"OfflineLastFullSteps", PrefKind::Whole},
    };
    return kinds.value(key, PrefKind::Text);
}

// A flag is true only for "true" in any letter case; "1" gives false. A whole number may have
// blanks around it, so " 80 " gives 80, while text that does not parse gives no value.
std::optional<QVariant> typedValue(const QString &key, const JsonValue &value)
{
    const QString text = Js::textOf(value);
    switch (kindOf(key)) {
    case PrefKind::Flag:
        return QVariant(text.toLower() == QLatin1String("true"));
    case PrefKind::Whole:
        if (const auto whole = Js::parseInteger(text.trimmed()))
            return QVariant(*whole);
        return std::nullopt;
    case PrefKind::Text:
        break;
    }
    return QVariant(text);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ImportError("cannot read " + path + ": " + file.errorString());
    return file.readAll();
}

// Rethrowing is the only way to look inside an exception_ptr, and it lets callers use one catch
// (...) for everything.
QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString typeNameOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        // typeid on a reference to a polymorphic object gives the type actually thrown, not
        // std::exception.
        return StackTrace::demangle(typeid(e).name());
    } catch (...) {
        return QStringLiteral("unknown");
    }
}

}

QCoro::Task<bool> MauiImport::isDone() { co_return Settings::contains(doneKey); }

QCoro::Task<ImportReport> MauiImport::run()
{
    ImportReport report;
    try {
        if (co_await isDone()) {
            report.alreadyDone = true;
            co_return report;
        }
        report = co_await importFolder(report);
        // Returning here skips both markers below, which is what makes the next start try again.
        if (report.error)
            co_return report;
        report = co_await checkOwnDatabase(report);
        // An unset integrity also differs from "ok". This error does not stop the run: the done
        // marker is still written, and toJson leaves the error out of it while keeping the
        // integrity text.
        if (report.integrity != QLatin1String("ok"))
            report.error = "database check failed: " + report.integrity.value_or(QString());
        // Set only when an earlier folder was found, and before the done marker: if this fails,
        // the import is not yet marked as done.
        if (report.source != QLatin1String("none"))
            co_await Settings::set(DataRepair::refillKey, QVariant(QStringLiteral("maui")));
        co_await Settings::set(doneKey, QVariant(QString::fromUtf8(Json::encode(report.toJson()))));
    } catch (...) {
        report.error = errorText(std::current_exception());
    }
    co_return report;
}

// The database step runs even when the settings or the sign-in failed, so
// the unsent work is not held back by a damaged settings file. A failure
// lands in the report's error.
QCoro::Task<ImportReport> MauiImport::importFolder(ImportReport report)
{
    const QString root = AppPaths::mauiWindowsRoot();
    if (root.isEmpty()) {
        report.notes << QStringLiteral("no per-user application-data folder: no MAUI twin looked for");
        co_return report;
    }
    if (!QDir(root).exists()) {
        report.notes << "fresh install: no MAUI twin at " + root;
        co_return report;
    }
    // Set as soon as the folder exists, even if none of the expected files is in it.
    report.source = QStringLiteral("windows");
    try {
        const QString prefs = root + "/Settings/preferences.dat";
        // A missing file is no error; its part of the report keeps the default.
        if (QFile::exists(prefs))
            report.prefs = co_await importSettings(prefs);
        const QString cred = root + "/Data/sec-od-cred.bin";
        if (QFile::exists(cred))
            report = co_await importSignIn(cred, report);
    } catch (...) {
        report.error = errorText(std::current_exception());
    }
    try {
        report = co_await importDatabase(root + "/Data/" + LocalDb::fileName, report);
    } catch (...) {
        // The first failure is kept, so a database error does not hide an earlier one from the
        // settings or the sign-in.
        if (!report.error)
            report.error = errorText(std::current_exception());
    }
    co_return report;
}

QCoro::Task<QStringList> MauiImport::importSettings(QString file)
{
    QStringList imported;
    const JsonValue decoded = Json::parse(readFile(file));
    if (!decoded.isObject())
        throw TypeError(QStringLiteral("preferences.dat does not hold a JSON object"));
    const JsonValue inner = decoded.object()->value(u"");
    // Null means there are no settings to take over, which is a valid outcome; any other
    // non-object is treated as damage.
    if (inner.isNull())
        co_return imported;
    if (!inner.isObject())
        throw TypeError(QStringLiteral("the settings in preferences.dat are not a JSON object"));
    for (const auto &[key, value] : *inner.object()) {
        // Left out of both the stored settings and the list of imported keys.
        if (key == QLatin1String("od-cred"))
            continue;
        // Keys are stored one at a time, so a failure midway leaves the earlier ones in place; a
        // repeated run sets them again. A key whose number did not parse is still listed as
        // imported.
        co_await Settings::set(key, typedValue(key, value));
        imported.append(key);
    }
    co_return imported;
}

// A sign-in the earlier app protected on Windows does not open here; it
// counts as unreadable like a damaged file.
QCoro::Task<ImportReport> MauiImport::importSignIn(QString file, ImportReport report)
{
    const std::optional<SavedCred> found = Creds::readMauiWindowsFile(file);
    if (!found) {
        report.cred = QStringLiteral("unreadable");
        co_return report;
    }
    // An incomplete sign-in is skipped without an error, and the report's cred stays "none".
    if (found->slug.isEmpty() || found->userName.isEmpty())
        co_return report;
    co_await Creds::save(*found);
    // Loaded again so that "imported" is reported only once the user name and password are known
    // to have been stored.
    const std::optional<SavedCred> back = co_await Creds::load();
    if (!back || back->userName != found->userName || back->password != found->password)
        throw ImportError(QStringLiteral("saved sign-in did not read back"));
    report.cred = QStringLiteral("imported");
    report.credUser = found->slug + ':' + found->userName;
    co_return report;
}

// Taken only while this application has no unsent work of its own: a start
// that failed earlier may have left a database holding nothing but cache rows.
QCoro::Task<ImportReport> MauiImport::importDatabase(QString file, ImportReport report)
{
    // Nothing to copy, or already copied by a run that failed in another step.
    if (!QFile::exists(file) || Settings::contains(databaseDoneKey))
        co_return report;
    const QString target = (co_await AppPaths::data()) + '/' + LocalDb::fileName;
    if (!MauiDbCopy::targetIsBlank(target))
        co_return report;
    // The local store has to let go of the database before its file is overwritten.
    LocalStore::close();
    MauiDbCopy::copy(file, target);
    // Written only after the copy succeeded. Should this step fail, targetIsBlank still keeps a
    // later run from overwriting a target that already holds copied work.
    co_await Settings::set(databaseDoneKey, QVariant(Clock::now().toString(Qt::ISODateWithMs)));
    report.notes << "database copied from " + file;
    co_return report;
}

QCoro::Task<ImportReport> MauiImport::checkOwnDatabase(ImportReport report)
{
    try {
        const auto db = co_await LocalDb::open();
        report.integrity = db->integrity();
        report.counts = db->counts();
        db->close();
    } catch (...) {
        // A failed check becomes the integrity text instead of an exception, so run can report it
        // and still finish.
        report.integrity = "unreadable: " + typeNameOf(std::current_exception());
    }
    co_return report;
}
