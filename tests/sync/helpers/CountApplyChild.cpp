// Signs in to the company server at the address it is given, as admin of the demo company,
// in the data folder named by LOCALAPPDATA, and applies the count of store 1 kept there, with
// the note it is given second. With a step number third it kills itself with SIGKILL right after that step of the apply; without one
// the test kills it while the server holds the answer back. Exits 0 once the apply answered.
#include "data/CountApply.h"
#include "data/LocalStore.h"
#include "data/Settings.h"
#include "net/Api.h"
#include "net/Json.h"
#include "net/JsonList.h"
#include "net/JsonObject.h"
#include "net/LoginResponse.h"
#include "session/AppSession.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <csignal>
#include <cstdio>

namespace {

JsonObjectPtr payloadOf(const QList<CountLine> &lines, const QString &note)
{
    auto counted = JsonList::create();
    for (const CountLine &line : lines) {
        auto entry = JsonObject::create();
        entry->insert(QStringLiteral("Mid"), line.mid);
        entry->insert(QStringLiteral("Qty"), line.qty);
        counted->push_back(JsonValue(entry));
    }
    auto payload = JsonObject::create();
    payload->insert(QStringLiteral("Wid"), 1);
    payload->insert(QStringLiteral("note"), note);
    payload->insert(QStringLiteral("Lines"), JsonValue(counted));
    return payload;
}

// Failures come back as a flag: a task that throws is never finished for QCoro::waitFor.
QCoro::Task<bool> applyCount(QString server, QString note)
{
    try {
        co_await Settings::init();
        Api::setMode(QStringLiteral("local"));
        Api::setLocalUrl(server);
        const QString slug = QStringLiteral("demo"), user = QStringLiteral("admin");
        const std::optional<LoginResponse> reply = co_await Api::login(slug, user, QStringLiteral("1234"), QString());
        if (!reply || !reply->ok())
            co_return false;
        AppSession::signIn(*reply, slug, user, false);
        const QList<CountLine> lines = co_await LocalStore::countLines(AppSession::scope(), 1);
        QList<CountSent> sent;
        double total = 0;
        for (const CountLine &line : lines) {
            sent << CountSent{line.id, line.qty};
            total += line.qty;
        }
        std::printf("applying\n");
        std::fflush(stdout);
        co_await CountApply::apply(payloadOf(lines, note), QStringLiteral("count"), total, AppSession::scope(), 1, sent);
    } catch (...) {
        co_return false;
    }
    co_return true;
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bool given = false;
    const int killAt = app.arguments().value(3).toInt(&given);
    if (given)
        CountApply::afterStep = [killAt](CountApply::Step step) {
            if (int(step) == killAt)
                std::raise(SIGKILL);
        };
    return QCoro::waitFor(applyCount(app.arguments().value(1), app.arguments().value(2))) ? 0 : 1;
}
