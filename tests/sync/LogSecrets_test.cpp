/*
 * Checks that a password, secret key and session cookie echoed by the server do not reach the logs
 * or their exports. The fixture builds an error page that repeats the sign-in; the test feeds it
 * through a failed relogin, the crash log and a ping reply, then searches four texts for the
 * secrets and the mask.
 */
#include "SyncSupport.h"

#include "core/AppPaths.h"
#include "net/HttpStatusError.h"
#include "net/NetLog.h"
#include "net/PingResponse.h"

#include <QFile>
#include <gtest/gtest.h>

using sync_test::SyncFixture;
using test_support::runTask;

namespace {

class LogSecretsTest : public SyncFixture {
protected:
    QString fileText(const QString &name) const
    {
        // A file that cannot be opened reads as empty, which the test's check for non-empty text
        // turns into a failure.
        QFile file(dir.dataFolder() + "/" + name);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // What a server's error page shows of the sign-in it refused: the body it got and its headers.
    std::string echoOf(const QString &password) const
    {
        // The password and session each appear twice, in request form and in running prose, so
        // masking by field name alone would not pass.
        QString cookies;
        for (const auto &[name, value] : Api::transport().cookies())
            cookies += name + "=" + value + "; ";
        return ("<h2>Server Error in '/' Application.</h2><pre>POST /Mobile/Login\r\nCookie: " + cookies
                + "\r\n\r\n{\"Server\":\"demo\",\"UserName\":\"admin\",\"Password\":\"" + password
                + "\",\"SecretKey\":\"" + secretKey + "\"}</pre><p>Sign-in of admin with " + password
                + " and session " + sessionCookie() + " failed</p>")
            .toStdString();
    }

    QString sessionCookie() const
    {
        for (const auto &[name, value] : Api::transport().cookies())
            if (name == "ASP.NET_SessionId")
                return value;
        return {};
    }

    const QString password = QStringLiteral("correct horse battery");
    const QString secretKey = QStringLiteral("K-7781-secret");
};

}

TEST_F(LogSecretsTest, AServerPageEchoingTheSignInLeavesNoSecretInTheLogsOrTheExport)
{
    signInAs("admin", "1234", false);
    // The saved password differs from the one signed in with; the relogin works from these saved
    // credentials.
    runTask(Creds::save(SavedCred{"demo", "Demo", "admin", password, secretKey}));
    const QString session = sessionCookie();
    // An empty string is contained in every text, so a missing cookie would fail the search below
    // misleadingly.
    ASSERT_GE(session.size(), 6);

    server.script("Mobile/Login", fake::Answer::withStatus(500, echoOf(password)));
    EXPECT_FALSE(runTask(SyncService::silentRelogin()));
    ASSERT_TRUE(logHas(QStringLiteral("إعادة الدخول فشلت: HttpStatusError")));

    // The same error in the crash log, and an echo in a reply that is not JSON in the net log.
    Crash::log(std::make_exception_ptr(HttpStatusError(500, QString::fromStdString(echoOf(password)))),
               QStringLiteral("TrySync"));
    server.script("Mobile/Ping", fake::Answer::json("Cookie: ASP.NET_SessionId=" + session.toStdString()
                                                    + "\nPassword=" + password.toStdString()));
    runTask(Api::ping());

    const QString texts[] = {runTask(SyncTrace::exportText()), fileText("sync.log"), fileText("crash.log"),
                             NetLog::exportText()};
    for (const QString &text : texts) {
        ASSERT_FALSE(text.isEmpty());
        // The mask shows that the echo did arrive; without it, absent secrets would prove nothing.
        EXPECT_TRUE(text.contains(u"•••"));
        for (const QString &secret : {password, secretKey, session})
            EXPECT_FALSE(text.contains(secret)) << secret.toStdString() << " in\n" << text.toStdString();
    }
}
