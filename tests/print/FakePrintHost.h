#pragma once

#include "native/MethodChannel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <map>
#include <vector>

namespace test_support {

// Answers the print channel in place of the print host: every call is recorded,
// "cdp" calls are answered per DevTools method, the rest per channel method.
class FakePrintHost {
public:
    struct Call {
        QString method;
        QVariantMap arguments;
        QString devTools() const { return arguments.value("method").toString(); }
        QJsonObject params() const
        {
            return QJsonDocument::fromJson(arguments.value("params").toString().toUtf8()).object();
        }
    };
    using Answer = std::function<MethodResult(const Call &)>;

    FakePrintHost() : channel_("rorod/winprint")
    {
        channel_.setMethodCallHandler([this](const QString &method, const QVariant &arguments,
                                             std::shared_ptr<MethodReply> reply) {
            Call call{method, arguments.toMap()};
            calls.push_back(call);
            const auto &table = method == "cdp" ? devTools : methods;
            const auto key = method == "cdp" ? call.devTools() : method;
            const auto found = table.find(key);
            if (found == table.end()) {
                reply->success(method == "cdp" ? QVariant("{}") : QVariant());
                return;
            }
            const MethodResult result = found->second(call);
            if (result.isSuccess())
                reply->success(result.value);
            else if (result.isError())
                reply->error(result.code, result.message);
            // Not implemented here means: never answer, like a stuck browser.
            else
                held.push_back(reply);
        });
    }

    static MethodResult json(const QJsonObject &object)
    {
        return MethodResult::success(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    }
    // Runtime.evaluate answers by value, as the browser does.
    static MethodResult value(const QJsonValue &v) { return json({{"result", QJsonObject{{"value", v}}}}); }

    // The DevTools method names in the order the engine sent them.
    QStringList devToolsTrail() const
    {
        QStringList out;
        for (const Call &call : calls)
            out << (call.method == "cdp" ? call.devTools() : call.method);
        return out;
    }
    std::vector<Call> named(const QString &devToolsOrMethod) const
    {
        std::vector<Call> out;
        for (const Call &call : calls)
            if ((call.method == "cdp" ? call.devTools() : call.method) == devToolsOrMethod)
                out.push_back(call);
        return out;
    }

    std::map<QString, Answer> devTools;
    std::map<QString, Answer> methods;
    std::vector<Call> calls;
    std::vector<std::shared_ptr<MethodReply>> held;

private:
    MethodChannel channel_;
};

}
