/*
 * Signs the user in and out and fetches what a session starts with: the stores, a ping and the
 * reference lists. Each call awaits a post to its own Mobile path and shapes the reply into a
 * typed view or a list. Only the login goes as JSON; the others go as forms. Login and the store
 * list let the caller pass a timeout.
 */
#include "net/Api.h"

#include "net/EssentialsInfo.h"
#include "net/Js.h"
#include "net/JsView.h"
#include "net/LoginResponse.h"
#include "net/OkResponse.h"
#include "net/PingResponse.h"
#include "net/StoreItem.h"
#include "core/SafeText.h"

QCoro::Task<std::optional<LoginResponse>> Api::login(QString slug, QString userName, QString password,
                                                     QString secretKey, std::optional<std::chrono::milliseconds> timeout)
{
    // From here on they are looked for in every text that is logged: a server's error page may echo them.
    SafeText::setSecrets(SafeText::Secrets::SignIn, {password, secretKey});
    auto body = JsonObject::create();
    body->insert(QStringLiteral("Server"), slug);
    body->insert(QStringLiteral("UserName"), userName);
    body->insert(QStringLiteral("Password"), password);
    body->insert(QStringLiteral("SecretKey"), secretKey);
    // The server's own limit for reaching the company database, whatever ours is.
    body->insert(QStringLiteral("Timeout"), 60);
    co_return JsView::wrapN<LoginResponse>(co_await postJson(QStringLiteral("Mobile/Login"), body, timeout));
}

QCoro::Task<std::optional<OkResponse>> Api::logout()
{
    co_return JsView::wrapN<OkResponse>(co_await postForm(QStringLiteral("Mobile/Logout")));
}

// With no reply the loop is skipped and the list comes back empty, so the caller cannot tell a
// missing reply from a company without stores.
QCoro::Task<QList<StoreItem>> Api::getStores(std::optional<std::chrono::milliseconds> timeout)
{
    const auto reply = co_await postForm(QStringLiteral("Mobile/Stores"), {}, timeout);
    QList<StoreItem> stores;
    if (reply)
        for (const Js &row : reply->list(u"Stores"))
            stores.append(StoreItem::of(row));
    co_return stores;
}

QCoro::Task<std::optional<PingResponse>> Api::ping()
{
    co_return JsView::wrapN<PingResponse>(co_await postForm(QStringLiteral("Mobile/Ping")));
}

QCoro::Task<std::optional<EssentialsInfo>> Api::essentials()
{
    co_return JsView::wrapN<EssentialsInfo>(co_await postForm(QStringLiteral("Mobile/Essentials")));
}
