#include "runner/PrintHostLoader.h"

#include "runner/PrintHostFactory.h"

#include "core/Crash.h"
#include "native/MethodResult.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>
#include <QWidget>

#include <dlfcn.h>

namespace {

// An address inside the program's own library, for finding where it lies.
const char anchor = 0;

void answer(MethodReply &reply, const MethodResult &result)
{
    switch (result.kind) {
    case MethodResult::Kind::Success:
        reply.success(result.value);
        break;
    case MethodResult::Kind::Error:
        reply.error(result.code, result.message);
        break;
    case MethodResult::Kind::NotImplemented:
        reply.notImplemented();
        break;
    }
}

}

PrintHostLoader::PrintHostLoader(QWidget *owner, QObject *parent)
    : QObject(parent), owner_(owner), channel_(QString::fromLatin1(channelName))
{
    channel_.setMethodCallHandler([this](const QString &method, const QVariant &arguments, std::shared_ptr<MethodReply> reply) {
        OnFirstCall(method, arguments, std::move(reply));
    });
}

PrintHostLoader::~PrintHostLoader()
{
    channel_.setMethodCallHandler(nullptr);
    host_.reset();
}

QString PrintHostLoader::ModulePath()
{
    const QString name = QStringLiteral(QEL_PRINT_HOST_MODULE);
    Dl_info info{};
    if (dladdr(&anchor, &info) == 0 || !info.dli_fname)
        return QDir(QCoreApplication::applicationDirPath()).filePath(name);
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteDir().filePath(name);
}

void PrintHostLoader::SetServerAddress(const QUrl &server)
{
    server_ = server;
    if (host_)
        factory_->SetServerAddress(host_.get(), server);
}

void PrintHostLoader::OnFirstCall(const QString &method, const QVariant &arguments, std::shared_ptr<MethodReply> reply)
{
    const QString failure = MakeHost();
    if (!failure.isEmpty()) {
        reply->error(QStringLiteral("no_webview"), failure);
        return;
    }
    Crash::run(PassOn(method, arguments, std::move(reply)), QStringLiteral("PrintHost.Load"));
}

QString PrintHostLoader::MakeHost()
{
    if (host_)
        return {};
    // Set only now, once the application stands, the browser finds what it asks for
    // but no shared GL context: none is made at every start for a first print that
    // may never come, and the host draws its pages without one.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QPluginLoader module(ModulePath());
    factory_ = qobject_cast<PrintHostFactory *>(module.instance());
    if (!factory_)
        return QStringLiteral("the print host cannot be loaded: ") + module.errorString();
    host_.reset(factory_->Make(owner_, nullptr));
    factory_->SetServerAddress(host_.get(), server_);
    return {};
}

// The host installed its own handler when it was made; this call reaches it through the channel.
QCoro::Task<> PrintHostLoader::PassOn(QString method, QVariant arguments, std::shared_ptr<MethodReply> reply)
{
    const MethodChannel channel(QString::fromLatin1(channelName));
    const MethodResult result = co_await channel.invokeMethod(method, arguments, passOnBound);
    answer(*reply, result);
}
