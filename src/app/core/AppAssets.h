#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Files that ship inside the application ("assets/fonts/..."), read from its
// compiled-in resources.
class AppAssets {
public:
    // The file's bytes, or none when it cannot be read.
    static std::optional<QByteArray> read(const QString &path);

    // Reads assets from this folder instead (a test's own copies, some missing).
    static void setRootForTest(const QString &folder);
    static void resetForTest();

private:
    static QString &root();
};
