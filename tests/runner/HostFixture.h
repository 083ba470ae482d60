#pragma once

#include "data/Settings.h"
#include "native/MethodChannel.h"
#include "net/Api.h"
#include "runner/WinPrintHost.h"
#include "support/QtPrinters.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

#include <gtest/gtest.h>
#include <memory>

inline void PrintTo(const QJsonValue &value, std::ostream *out)
{
    *out << QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString();
}
inline void PrintTo(const QJsonArray &value, std::ostream *out) { PrintTo(QJsonValue(value), out); }

// A real print host over a main window, and the calling end of its channel.
class HostFixture : public ::testing::Test {
protected:
    HostFixture() : client("rorod/winprint")
    {
        test_support::runTask(Settings::init());
        owner.setAttribute(Qt::WA_DontShowOnScreen);
        owner.setGeometry(40, 30, 700, 500);
        owner.show();
        host = std::make_unique<WinPrintHost>(&owner);
    }

    // Generous: with the whole suite running on two cores a browser works many
    // times slower than alone, and a bound only matters when something hangs.
    static constexpr std::chrono::seconds callBound{90};

    MethodResult call(const QString &method, const QVariant &arguments = QVariantMap(),
                      std::chrono::milliseconds bound = callBound)
    {
        return test_support::runTask(client.invokeMethod(method, arguments, bound), bound + std::chrono::seconds(5));
    }

    MethodResult load(const QString &html) { return call("load", QVariantMap{{"html", html}}); }

    // The session's server, as the server API and the print host both know it.
    void useServer(const QUrl &server)
    {
        Api::setMode(QStringLiteral("local"));
        Api::setLocalUrl(server.toString());
        host->SetServerAddress(server);
    }

    MethodResult cdp(const QString &method, const QJsonObject &params = {})
    {
        return call("cdp", QVariantMap{{"method", method},
                                       {"params", QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact))}});
    }

    static QJsonObject object(const MethodResult &result)
    {
        EXPECT_TRUE(result.isSuccess()) << result.code.toStdString() << " " << result.message.toStdString();
        return QJsonDocument::fromJson(result.value.toString().toUtf8()).object();
    }

    // Runtime.evaluate awaiting promises; gives the full result object.
    QJsonObject evaluate(const QString &expression)
    {
        return object(cdp("Runtime.evaluate", {{"expression", expression}, {"awaitPromise", true}, {"returnByValue", true}}));
    }

    QJsonValue value(const QString &expression)
    {
        const QJsonObject result = evaluate(expression);
        EXPECT_FALSE(result.contains("exceptionDetails")) << QJsonDocument(result).toJson().toStdString();
        return result.value("result").toObject().value("value");
    }

    test_support::TempDataDir dir;
    QWidget owner;
    std::unique_ptr<WinPrintHost> host;
    MethodChannel client;
};
