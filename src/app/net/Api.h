#pragma once

#include "net/EssentialsInfo.h"
#include "net/IoTransport.h"
#include "net/Js.h"
#include "net/LoginResponse.h"
#include "net/OkResponse.h"
#include "net/PingResponse.h"
#include "net/RawResponse.h"
#include "net/StoreItem.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>

// Form fields in the order they are written.
using FormFields = QList<std::pair<QString, QString>>;

// The client of the company server's protocol.
class Api {
public:
    static constexpr std::chrono::seconds defaultTimeout{60};

    // Sent as "X-App-Build" when not empty; set once by the start sequence.
    static inline QString buildNumber;
    // The silent re-login; answers whether the session is back.
    static inline std::function<QCoro::Task<bool>()> reloginHook;

    // The hosted server: a value of the build.
    static QString cloudUrl();
    static QString baseUrl();
    static QString mode();
    static bool isLocalMode();
    static QString localUrl();
    static void setLocalUrl(const QString &url);
    static void setMode(const QString &mode);
    static QString cleanUrl(const QString &text);

    static IoTransport &transport();

    // Sign-in, companies and heartbeat.
    static QCoro::Task<std::optional<LoginResponse>> login(QString slug, QString userName, QString password,
                                                           QString secretKey,
                                                           std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    static QCoro::Task<std::optional<OkResponse>> logout();
    static QCoro::Task<QList<StoreItem>> getStores(std::optional<std::chrono::milliseconds> timeout);
    static QCoro::Task<std::optional<PingResponse>> ping();
    static QCoro::Task<std::optional<EssentialsInfo>> essentials();

    // The request forms; each gives the parsed reply, or nothing for an empty body.
    static QCoro::Task<std::optional<Js>> postForm(QString path, FormFields fields = {},
                                                   std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    static QCoro::Task<std::optional<Js>> postJson(QString path, JsonObjectPtr map,
                                                   std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    static QCoro::Task<std::optional<Js>> _sendJson(QString path, QString contentType, QByteArray body,
                                                    std::optional<std::chrono::milliseconds> timeout);
    static std::optional<Js> _parse(const RawResponse &reply, const QString &path);

    // Gives the body as text for a status from 200 to 299, else HttpStatusError.
    static QCoro::Task<QString> _getText(QString pathAndQuery);

    static QString _form(const FormFields &fields);
    static QString _trim(const QString &text);
    // One logical call: retries of the safe reads and the healing of a lost session.
    static QCoro::Task<RawResponse> _send(QString method, QString path, std::optional<QString> contentType,
                                          std::optional<QByteArray> body,
                                          std::optional<std::chrono::milliseconds> timeout = std::nullopt,
                                          bool json = false);
    // One exchange, logged.
    static QCoro::Task<RawResponse> _once(QString method, QString path, std::optional<QString> contentType,
                                          std::optional<QByteArray> body, std::chrono::milliseconds timeout);
    static QUrl _u(const QString &path);
    static void _prepare(const QString &base);
    static bool _isSessionLost(const RawResponse &reply, bool json);
    static QString _pathKey(const QString &path);

    // Retries normally wait 300 ms and 900 ms on a timer; tests pass a pause that returns at once.
    using Pause = QCoro::Task<> (*)(std::chrono::milliseconds);
    static void setRetryPauseForTest(Pause pause);
    static void resetForTest();

private:
    static void _ensureModeMigrated();
    static QCoro::Task<bool> _heal();
};
