#pragma once

#include "core/L.h"
#include "net/Api.h"
#include "net/Js.h"
#include "net/LoginResponse.h"
#include "net/PosItem.h"
#include "session/AppSession.h"
#include "support/RunTask.h"
#include "ui/pages/sales/PosState.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace sales_test {

// A session made on the device. The bits of "Opt5" stand for what the user may not do.
inline void signInWith(qint64 opt5, bool offline = true)
{
    const QByteArray answer =
        QStringLiteral(R"({"ok":true,"User":{"Uid":5,"StockId":1},"Perms":{"Opt5":%1}})").arg(opt5).toUtf8();
    AppSession::signIn(LoginResponse(Js::parse(answer)), QStringLiteral("demo"), QStringLiteral("ali"), offline);
}

// Signs in online to the demo company of the fake server with the server's own answer.
inline bool signInOnline(const QString &user = QStringLiteral("admin"), const QString &password = QStringLiteral("1234"))
{
    const auto reply = test_support::runTask(Api::login(QStringLiteral("demo"), user, password, QString()));
    if (!reply || !reply->ok())
        return false;
    AppSession::signIn(*reply, QStringLiteral("demo"), user, false);
    return true;
}

constexpr qint64 blockOverBalance = qint64(1) << 30;
constexpr qint64 hideNoBalance = qint64(1) << 29;

inline PosItem item(const QString &json) { return PosItem(Js::parse(json.toUtf8())); }

// An item of the catalogue: id, unit id and factor, prices and balance.
inline PosItem item(qint64 mid, double price, double balance = 100, qint64 uid = 1, double cu = 1,
                    double salePrice = 0)
{
    return item(QStringLiteral(R"({"GetMID":%1,"GetUID":%2,"GetCu":%3,"GetPrice":%4,"GetSalePrice":%5,)"
                               R"("GetMatBalance":%6,"GetANa":"مادة %1","GetENa":"Item %1","GetCode":"C%1"})")
                    .arg(mid)
                    .arg(uid)
                    .arg(cu)
                    .arg(price)
                    .arg(salePrice)
                    .arg(balance));
}

inline BookDefaults bookWith(qint64 opt7) { return BookDefaults(Js::parse(QStringLiteral(R"({"Opt7":%1})").arg(opt7).toUtf8())); }

constexpr qint64 taxInclusive = 0x2000;
constexpr qint64 noTax = 0x400;

template <typename T>
QCoro::Task<T> answered(T value)
{
    co_return value;
}

// What the state showed and asked, and its timers, which fire only when told.
struct Recorder {
    QStringList messages;
    int rebuilds = 0;
    std::vector<std::pair<int, std::function<void()>>> timers;
    bool answerYes = true;
    std::optional<QString> choice;
    QStringList offered;

    PosHooks hooks()
    {
        PosHooks h;
        h.rebuild = [this] { ++rebuilds; };
        h.message = [this](const QString &title, const QString &text) { messages << title + " | " + text; };
        h.ask = [this](QString, QString) { return answered(answerYes); };
        h.chooseOne = [this](QString, QStringList options) {
            offered = options;
            return answered(choice);
        };
        h.after = [this](int ms, std::function<void()> action) { timers.emplace_back(ms, std::move(action)); };
        return h;
    }

    // Fires the timers of that delay that are due, oldest first.
    void fire(int ms)
    {
        auto due = std::move(timers);
        timers.clear();
        for (auto &[delay, action] : due)
            if (delay == ms)
                action();
            else
                timers.emplace_back(delay, std::move(action));
    }
};

}
