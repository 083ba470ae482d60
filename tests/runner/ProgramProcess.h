#pragma once

#include "support/RunTask.h"

#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

// A start of the program (or of its reporting stand-in) as a process of its
// own, in a user session whose runtime folder is the test's.
class ProgramProcess {
public:
    // Generous: a start under a loaded machine can take seconds; only a hang reaches it.
    static constexpr std::chrono::seconds bound{60};

    ProgramProcess(const QString &program, const QString &runtimeFolder, const QStringList &arguments = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
        // The test's own platform: offscreen, or the test X server.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QGuiApplication::platformName());
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(program, arguments);
    }

    ~ProgramProcess()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    // Waits for the line from the process; false when it ended or the bound passed first.
    bool waitForLine(const QByteArray &line)
    {
        return test_support::waitUntil(
            [&] {
                while (process_.canReadLine()) {
                    const QByteArray next = process_.readLine().trimmed();
                    lines_.append(QString::fromUtf8(next));
                    if (next == line)
                        return true;
                }
                return process_.state() == QProcess::NotRunning && !process_.canReadLine();
            },
            bound) &&
               lines_.contains(QString::fromUtf8(line));
    }

    // The exit code once the process has ended by itself, -1 when it had not within the bound.
    int exitCode()
    {
        if (!test_support::waitUntil([&] { return process_.state() == QProcess::NotRunning; }, bound))
            return -1;
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }

    // Every line the process has written so far.
    QStringList lines()
    {
        while (process_.canReadLine())
            lines_.append(QString::fromUtf8(process_.readLine().trimmed()));
        return lines_;
    }

    void write(const QByteArray &bytes) { process_.write(bytes); }
    qint64 processId() const { return process_.processId(); }
    void kill()
    {
        process_.kill();
        process_.waitForFinished();
    }

private:
    QProcess process_;
    QStringList lines_;
};
