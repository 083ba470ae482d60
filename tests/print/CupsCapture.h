#pragma once

#include "support/RunTask.h"
#include "support/Services.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <optional>
#include <gtest/gtest.h>

// The jobs the test cupsd's capture queues received: each job lands as one file
// (beside a file of its options) in the folder named by QEL_CUPS_CAPTURE. Take a snapshot before printing,
// then wait for the file that appeared since.
class CupsCapture {
public:
    CupsCapture() : before_(files()) {}

    static QString folder() { return qEnvironmentVariable("QEL_CUPS_CAPTURE"); }

    static bool available()
    {
        return !qEnvironmentVariableIsEmpty("CUPS_SERVER") && !folder().isEmpty() && QDir(folder()).exists();
    }

    // Waits for a job that arrived after the snapshot holding exactly these
    // bytes. Other tests may print to the same server meanwhile, so a job is
    // told apart by its content; the sizes of the other new jobs are kept for
    // the failure message.
    bool arrived(const QByteArray &expected, std::chrono::milliseconds bound = std::chrono::seconds(20))
    {
        return test_support::waitUntil(
            [&] {
                for (const QString &name : files()) {
                    if (before_.contains(name))
                        continue;
                    QFile file(QDir(folder()).filePath(name));
                    if (!file.open(QIODevice::ReadOnly))
                        continue;
                    const QByteArray bytes = file.readAll();
                    if (bytes == expected) {
                        before_.insert(name);
                        return true;
                    }
                    others_.insert(name, bytes.size());
                }
                return false;
            },
            bound);
    }

    // The first job a queue received after the snapshot, for a queue only one test prints to.
    std::optional<QByteArray> nextOn(const QString &queue, std::chrono::milliseconds bound = std::chrono::seconds(20))
    {
        std::optional<QByteArray> job;
        test_support::waitUntil(
            [&] {
                for (const QString &name : files()) {
                    if (before_.contains(name) || !name.startsWith(queue + '-'))
                        continue;
                    QFile file(QDir(folder()).filePath(name));
                    if (!file.open(QIODevice::ReadOnly))
                        continue;
                    before_.insert(name);
                    job = file.readAll();
                    return true;
                }
                return false;
            },
            bound);
        return job;
    }

    QString others() const
    {
        QStringList out;
        for (auto it = others_.begin(); it != others_.end(); ++it)
            out << it.key() + ": " + QString::number(it.value()) + " bytes";
        return out.join(", ");
    }

private:
    static QSet<QString> files()
    {
        const QStringList names = QDir(folder()).entryList(QDir::Files);
        QSet<QString> done;
        for (const QString &name : names)
            if (!name.endsWith(".part") && !name.endsWith(".options"))
                done.insert(name);
        return done;
    }

    QSet<QString> before_;
    QMap<QString, qsizetype> others_;
};

// scripts/test starts the cupsd (CUPS_SERVER and QEL_CUPS_CAPTURE).
#define REQUIRE_CUPS() QEL_NEED_SERVICE(CupsCapture::available(), "the test cupsd")
