#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// Independent readers the export tests check their files with.
namespace external_tools {

// Debian's own interpreter, where python3-openpyxl lives; another python3
// earlier on the PATH may not have it.
inline constexpr char debianPython[] = "/usr/bin/python3";

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline ToolRun run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    ToolRun result;
    if (!process.waitForStarted(30000) || !process.waitForFinished(120000)) {
        result.err = ("could not run " + program + ": " + process.errorString()).toUtf8();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

}
