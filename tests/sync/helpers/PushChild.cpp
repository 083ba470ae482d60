// Signs in to the company server at the address it is given, as the saved user of the data
// folder named by LOCALAPPDATA, and runs one synchronisation cycle; the push tests kill it
// while it pushes. Exits 0 once the cycle has answered.
#include "data/Settings.h"
#include "net/Api.h"
#include "net/LoginResponse.h"
#include "session/AppSession.h"
#include "sync/ConnectivitySource.h"
#include "sync/SyncService.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

namespace {

// No link changes: the one cycle is the test's.
class _NoLinks : public ConnectivitySource {
public:
    void start() override {}
};

// Failures come back as a flag: a task that throws is never finished for QCoro::waitFor.
QCoro::Task<bool> cycle(QString server)
{
    try {
        co_await Settings::init();
        Api::setMode(QStringLiteral("local"));
        Api::setLocalUrl(server);
        SyncService::connectivitySource = [] { return std::make_unique<_NoLinks>(); };
        SyncService::init();
        const QString slug = QStringLiteral("demo"), user = QStringLiteral("admin");
        const std::optional<LoginResponse> reply = co_await Api::login(slug, user, QStringLiteral("1234"), QString());
        if (!reply || !reply->ok())
            co_return false;
        AppSession::signIn(*reply, slug, user, false);
        co_await SyncService::trySync();
    } catch (...) {
        co_return false;
    }
    co_return true;
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return QCoro::waitFor(cycle(app.arguments().value(1))) ? 0 : 1;
}
