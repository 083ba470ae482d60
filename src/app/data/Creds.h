#pragma once

#include "data/SavedCred.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

// The last successful online sign-in, kept protected in the data folder for
// the offline sign-in and the silent re-login.
class Creds {
public:
    // Nothing when there is no file or it cannot be opened, decoded or parsed.
    static QCoro::Task<std::optional<SavedCred>> load();
    // Replaces the file atomically; raises StateError or FileError, and then
    // leaves an existing file as it was.
    static QCoro::Task<> save(SavedCred cred);
    // The earlier app's copy of the file, protected with the same entropy.
    static std::optional<SavedCred> readMauiWindowsFile(QString path);
    static std::optional<SavedCred> parse(const std::optional<QString> &text);

    static QString filePath();
    // The setting holding the entropy; its default is the earlier app's text,
    // so files that app protected still open.
    static inline const QString entropyKey = QStringLiteral("CredEntropy");
    static inline const QString defaultEntropy = QStringLiteral("RidizuzedMerchants:qm-seal");

private:
    static QByteArray entropy();
    static std::optional<SavedCred> open(const QByteArray &sealed);
    static void writeReplacing(const QString &path, const QByteArray &bytes);
};
