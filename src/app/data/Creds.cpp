#include "data/Creds.h"

#include "core/AppPaths.h"
#include "core/Dpapi.h"
#include "core/FileError.h"
#include "data/Settings.h"

#include <QFile>
#include <QJsonDocument>
#include <QStringDecoder>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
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
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return SavedCred::fromJson(doc.object());
}

std::optional<SavedCred> Creds::open(const QByteArray &sealed)
{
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

// Written beside the file, flushed to disk, then renamed over it: a failure
// at any step leaves the old file whole.
void Creds::writeReplacing(const QString &path, const QByteArray &bytes)
{
    const QString tmpPath = path + ".tmp";
    QFile tmp(tmpPath);
    if (!tmp.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly) || !tmp.setPermissions(ownerOnly))
        failWrite(tmpPath, tmp.errorString());
    if (tmp.write(bytes) != bytes.size() || !tmp.flush()) {
        const QString reason = tmp.errorString();
        tmp.remove();
        failWrite(tmpPath, reason);
    }
    if (::fsync(tmp.handle()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        tmp.remove();
        failWrite(tmpPath, reason);
    }
    tmp.close();
    if (std::rename(QFile::encodeName(tmpPath).constData(), QFile::encodeName(path).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(tmpPath);
        failWrite(path, reason);
    }
}

QCoro::Task<> Creds::save(SavedCred cred)
{
    const QString path = filePath();
    writeReplacing(path, Dpapi::protect(cred.toJson(), entropy()));
    co_return;
}
