#pragma once

#include <QString>

// Takes server addresses out of every text that is shown or logged.
class SafeText {
public:
    static QString clean(const QString &text);
    // The lighter scrub for stack traces and crash-log lines.
    static QString server(const QString &text);
    static void addHost(const QString &host);

    static void resetForTest();

private:
    static QString _hostsOut(QString text);
};
