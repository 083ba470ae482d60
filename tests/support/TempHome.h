#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace test_support {

// Points the user's home (and so the documents folder) at a fresh folder, and back.
class TempHome {
public:
    TempHome() : home_(qgetenv("HOME")), config_(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", dir_.path().toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
    }
    ~TempHome()
    {
        qputenv("HOME", home_);
        if (!config_.isEmpty())
            qputenv("XDG_CONFIG_HOME", config_);
    }
    TempHome(const TempHome &) = delete;
    TempHome &operator=(const TempHome &) = delete;

    QString documents() const { return dir_.path() + "/Documents"; }
    QString exportFolder() const { return documents() + "/Qel Didov"; }

private:
    QTemporaryDir dir_;
    QByteArray home_;
    QByteArray config_;
};

}
