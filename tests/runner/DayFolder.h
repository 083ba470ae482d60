#pragma once

#include "ProgramDriver.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

// The program's own folder for a day: its settings point at the company
// server, its data outlives the program's kills.
class DayFolder {
public:
    bool valid() const { return folder_.isValid(); }
    QString path(const QString &name) const { return QDir(folder_.path()).filePath(name); }
    QString root() const { return folder_.path(); }

    // The local connection, pointed at the server; false when it cannot be written.
    bool pointAt(const QString &serverUrl) const
    {
        const QString settings = path("appdata/Orvane Soft/Didov");
        if (!QDir().mkpath(settings) || !QDir().mkpath(path("runtime")))
            return false;
        QFile::setPermissions(path("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QJsonObject values{
            {"ConnMode", QJsonObject{{"kind", "text"}, {"value", "local"}}},
            {"LocalServerUrl", QJsonObject{{"kind", "text"}, {"value", serverUrl}}},
            {"ApiBaseUrlCloudMigrated", QJsonObject{{"kind", "flag"}, {"value", true}}},
        };
        QFile file(QDir(settings).filePath("preferences.json"));
        return file.open(QIODevice::WriteOnly)
               && file.write(QJsonDocument(QJsonObject{{"version", 1}, {"values", values}}).toJson()) > 0;
    }

    std::unique_ptr<ProgramDriver> start(const QString &program,
                                         const QList<std::pair<QString, QString>> &settings = {}) const
    {
        return std::make_unique<ProgramDriver>(program, path("runtime"), path("appdata"), settings);
    }

private:
    QTemporaryDir folder_;
};

namespace day_steps {

inline const QString company = QString::fromUtf8("شركة الواحة للتجارة والتوزيع");

// The login page shown, its list of companies read: a press before that is not taken.
inline bool loginReady(ProgramDriver &p)
{
    using namespace std::chrono_literals;
    return p.wait("login.btn") && test_support::waitUntil([&] { return !p.shown("login.busy"); }, 60s);
}

// The company chosen and the demo administrator typed in, on the login page.
inline bool enterCredentials(ProgramDriver &p)
{
    return loginReady(p) && p.click("login.conn") && p.wait("login.store") && p.click("login.store")
           && p.wait("opt." + company) && p.click("opt." + company) && p.retype("login.user", "admin")
           && p.retype("login.pass", "1234");
}

// Closes the message boxes standing over the window. It waits for none: a caller that
// expects a message waits for it first.
inline bool dismissMessages(ProgramDriver &p)
{
    while (p.shown("dlg.ok"))
        if (!p.click("dlg.ok"))
            return false;
    return true;
}

// The home page's download of the data kept for offline work, to its end and its report.
inline bool loadForOffline(ProgramDriver &p, const QString &doneText, int boundMs = 60000)
{
    return p.click("main.load") && p.waitText(doneText, boundMs) && p.wait("dlg.ok") && dismissMessages(p);
}

}
