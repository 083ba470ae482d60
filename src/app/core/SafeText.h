#pragma once

#include <QString>
#include <QStringList>

// Takes server addresses, and the sign-in's secrets, out of every text that is shown or logged.
class SafeText {
public:
    // Where the secrets of the current sign-in come from; each source replaces its own.
    enum class Secrets { SignIn, Cookies };

    static QString clean(const QString &text);
    // The lighter scrub for stack traces and crash-log lines.
    static QString server(const QString &text);
    static void addHost(const QString &host);
    // The values no text may show: the password and the secret key of the sign-in, the
    // values of the session cookies. Only those of 6 characters or more are looked for
    // literally: a short one ("1111") would rewrite ordinary amounts.
    static void setSecrets(Secrets source, const QStringList &values);

    static void resetForTest();

private:
    static QString _secretsOut(QString text);
    static QString _hostsOut(QString text);
};
