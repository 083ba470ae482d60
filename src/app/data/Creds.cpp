/*
 * Seals a sign-in as protected JSON in one file and reads it back. Saving goes through toJson,
 * Dpapi::protect and an atomic replacement; loading runs backwards through unprotect, strictUtf8
 * and parse. Reading turns failures into an empty result, while saving throws. Both directions
 * take the entropy from the settings, so a file sealed under one value does not open under
 * another.
 */
#include "data/Creds.h"

#include "core/AppPaths.h"
#include "core/Dpapi.h"
#include "core/FileError.h"
#include "data/Settings.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder converts lazily: the explicit QString type makes it run here, before hasError is
    // asked.
    QString text = decode(bytes);
    if (decode.hasError())
        return std::nullopt;
    return text;
}

[[noreturn]] void failWrite(const QString &path, const QString &reason)
{
    throw FileError("cannot write " + path + ": " + reason);
}

}

QString Creds::filePath() { return AppPaths::dataSync() + "/sec-od-cred.bin"; }

QByteArray Creds::entropy() { return Settings::str(entropyKey, defaultEntropy).toUtf8(); }

std::optional<SavedCred> Creds::parse(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    // Valid JSON that is not an object, such as an array, also counts as no saved sign-in.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return SavedCred::fromJson(doc.object());
}

std::optional<SavedCred> Creds::open(const QByteArray &sealed)
{
    // Unprotecting throws on damaged bytes or other entropy; callers get nothing instead and need
    // no handler of their own.
    try {
        return parse(strictUtf8(Dpapi::unprotect(sealed, entropy())));
    } catch (...) {
        return std::nullopt;
    }
}

QCoro::Task<std::optional<SavedCred>> Creds::load()
{
    try {
        QFile file(filePath());
        if (!file.exists() || !file.open(QIODevice::ReadOnly))
            co_return std::nullopt;
        co_return open(file.readAll());
    } catch (...) {
        co_return std::nullopt;
    }
}

std::optional<SavedCred> Creds::readMauiWindowsFile(QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return open(file.readAll());
}

// Written to a temporary file of its own beside it (two sign-ins at once each have theirs),
// owner-only before a byte goes in, flushed to disk and renamed over it: a failure at any
// step leaves the old file whole.
void Creds::writeReplacing(const QString &path, const QByteArray &bytes)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(ownerOnly))
        failWrite(path, out.errorString());
    // A short write must not reach commit. The reason is copied before cancelWriting, so the error
    // describes the write itself.
    if (out.write(bytes) != bytes.size()) {
        const QString reason = out.errorString();
        out.cancelWriting();
        failWrite(path, reason);
    }
    if (!out.commit())
        failWrite(path, out.errorString());
}

QCoro::Task<> Creds::save(SavedCred cred)
{
    const QString path = filePath();
    writeReplacing(path, Dpapi::protect(cred.toJson(), entropy()));
    co_return;
}
