#pragma once

#include "support/Artifacts.h"
#include "support/RunTask.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <chrono>
#include <optional>

// The program started as a process of its own against a data folder, driven
// through its window by the commands its driver understands (one JSON line
// each, one "reply" line back). A command that gets no reply within its own
// bound and a margin, or a program that ended, answers {"ok": false}.
class ProgramDriver {
public:
    // Beyond the bound of a command's own wait.
    static constexpr std::chrono::seconds replyMargin{60};

    ProgramDriver(const QString &program, const QString &runtimeFolder, const QString &appData,
                  const QList<std::pair<QString, QString>> &settings = {}, const QStringList &arguments = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto &[name, value] : settings)
            environment.insert(name, value);
        // The program turns its browser's sandbox off itself, when it runs as root.
        environment.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
        // The test's own platform: offscreen, or the test X server.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QGuiApplication::platformName());
        environment.insert(QStringLiteral("LOCALAPPDATA"), appData);
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(program, arguments);
    }

    ~ProgramDriver() { kill(); }

    QJsonObject send(const QJsonObject &command)
    {
        process_.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
        QJsonObject reply;
        const bool answered = test_support::waitUntil(
            [&] {
                while (process_.canReadLine()) {
                    const QByteArray line = process_.readLine().trimmed();
                    if (line.startsWith("reply ")) {
                        reply = QJsonDocument::fromJson(line.mid(6)).object();
                        return true;
                    }
                    said_.append(QString::fromUtf8(line));
                }
                return process_.state() == QProcess::NotRunning;
            },
            std::chrono::milliseconds(command.value("ms").toInt(0)) + replyMargin);
        if (!answered || reply.isEmpty())
            reply = QJsonObject{{"ok", false}, {"error", "no reply"}};
        last_ = reply;
        return reply;
    }

    bool ok(const QJsonObject &command) { return send(command).value("ok").toBool(); }
    bool wait(const QString &name, int ms = 30000) { return ok({{"do", "wait"}, {"name", name}, {"ms", ms}}); }
    bool waitEnabled(const QString &name, int ms = 30000)
    {
        return ok({{"do", "waitEnabled"}, {"name", name}, {"ms", ms}});
    }
    bool waitDisabled(const QString &name, int ms = 30000)
    {
        return ok({{"do", "waitDisabled"}, {"name", name}, {"ms", ms}});
    }
    bool waitTop(const QString &name, int ms = 30000) { return ok({{"do", "waitTop"}, {"name", name}, {"ms", ms}}); }
    bool waitText(const QString &text, int ms = 30000) { return ok({{"do", "waitText"}, {"text", text}, {"ms", ms}}); }
    bool click(const QString &name) { return ok({{"do", "click"}, {"name", name}}); }
    bool type(const QString &name, const QString &text) { return ok({{"do", "type"}, {"name", name}, {"text", text}}); }
    bool retype(const QString &name, const QString &text)
    {
        return ok({{"do", "retype"}, {"name", name}, {"text", text}});
    }
    bool key(const QString &name, const QString &key) { return ok({{"do", "key"}, {"name", name}, {"key", key}}); }
    bool burst(const QString &code) { return ok({{"do", "burst"}, {"text", code}}); }
    QString text(const QString &name) { return send({{"do", "text"}, {"name", name}}).value("text").toString(); }
    bool shown(const QString &name) { return wait(name, 0); }
    QJsonArray pending() { return send({{"do", "pending"}}).value("operations").toArray(); }
    bool press(const QString &key) { return ok({{"do", "press"}, {"key", key}}); }
    QString texts() { return QJsonDocument(send({{"do", "texts"}}).value("texts").toArray()).toJson(); }
    bool watchStalls() { return ok({{"do", "watchStalls"}}); }
    // The longest the program's event loop was held since watchStalls(); below zero without an answer.
    double longestStallMs()
    {
        const QJsonObject answer = send({{"do", "stalls"}});
        return answer.value("ok").toBool() ? answer.value("longestMs").toDouble() : -1;
    }
    // Milliseconds from the first key until the widget `paint` was painted; below zero when it was not.
    double burstPainted(const QString &code, const QString &paint)
    {
        const QJsonObject answer = send({{"do", "burstPainted"}, {"text", code}, {"paint", paint}, {"ms", 10000}});
        return answer.value("ok").toBool() ? answer.value("ms").toDouble() : -1;
    }
    double keyPainted(const QString &name, const QString &text, const QString &paint)
    {
        const QJsonObject answer =
            send({{"do", "keyPainted"}, {"name", name}, {"text", text}, {"paint", paint}, {"ms", 10000}});
        return answer.value("ok").toBool() ? answer.value("ms").toDouble() : -1;
    }
    // When `name` was first painted on screen, in ms of the steady clock; nothing when it was not.
    std::optional<double> firstPaintedAt(const QString &name, int ms = 30000)
    {
        const QJsonObject answer = send({{"do", "firstPaint"}, {"name", name}, {"ms", ms}});
        return answer.value("ok").toBool() ? std::optional<double>(answer.value("at").toDouble()) : std::nullopt;
    }
    bool refreshing() { return send({{"do", "refreshing"}}).value("refreshing").toBool(); }
    // The windows the program has shown besides its main one, its dialogs and its popups;
    // nothing when it gave no answer.
    std::optional<QStringList> strayWindows()
    {
        const QJsonObject answer = send({{"do", "strays"}});
        if (!answer.value("ok").toBool())
            return std::nullopt;
        QStringList windows;
        for (const QJsonValue &window : answer.value("windows").toArray())
            windows << window.toString();
        return windows;
    }

    // The window as the user sees it now, saved under the artifacts as `name`.
    bool picture(const QString &name, const QString &scratch)
    {
        const QString path = QDir(scratch).filePath(name);
        if (!ok({{"do", "shot"}, {"path", path}}))
            return false;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        test_support::saveArtifact(name, file.readAll());
        return true;
    }

    // Waits for a line besides the replies that begins with `start` (one that starts the program
    // may say things first); false when the program ended or the bound passed before it.
    bool waitForLine(const QString &start, std::chrono::milliseconds bound)
    {
        const auto seen = [&] {
            return std::any_of(said_.cbegin(), said_.cend(), [&](const QString &line) { return line.startsWith(start); });
        };
        return test_support::waitUntil(
                   [&] {
                       while (process_.canReadLine())
                           said_.append(QString::fromUtf8(process_.readLine().trimmed()));
                       return seen() || process_.state() == QProcess::NotRunning;
                   },
                   bound)
               && seen();
    }

    // The lines besides the replies read so far.
    QStringList lines() const { return said_; }

    // What went wrong last, for a failure message.
    std::string said() const { return QJsonDocument(last_).toJson(QJsonDocument::Compact).toStdString(); }

    qint64 processId() const { return process_.processId(); }

    // As a power cut would: no chance to finish anything.
    void kill()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.kill();
        process_.waitForFinished();
    }

private:
    QProcess process_;
    QJsonObject last_;
    QStringList said_;
};
