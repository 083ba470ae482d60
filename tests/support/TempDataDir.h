#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace test_support {

// Points LOCALAPPDATA at a fresh folder and forgets every remembered path and
// store, so each test starts on an empty data folder. Restores on destruction.
class TempDataDir {
public:
    TempDataDir();
    ~TempDataDir();
    TempDataDir(const TempDataDir &) = delete;
    TempDataDir &operator=(const TempDataDir &) = delete;

    QString root() const { return dir_.path(); }
    // The application's data folder inside root().
    QString dataFolder() const;

    static void resetServices();

private:
    static void resetShell();

    QTemporaryDir dir_;
    QByteArray previous_;
    bool hadPrevious_ = false;
};

}
