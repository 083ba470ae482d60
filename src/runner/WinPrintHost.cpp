#include "runner/WinPrintHost.h"

#include "core/Crash.h"
#include "net/Api.h"
#include "net/NetFault.h"
#include "net/ServerRefusal.h"
#include "runner/BrowserSwitches.h"
#include "runner/DevToolsBridge.h"
#include "runner/DialogPlacement.h"
#include "runner/DocSchemeHandler.h"
#include "runner/PrintHostAddress.h"
#include "runner/PrintHostPage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineView>

namespace {

constexpr int longestFontPath = 160;

QString deadlineSeconds(std::chrono::milliseconds span)
{
    return QString::number(std::chrono::duration<double>(span).count());
}

// What a printed page is drawn from: pictures, fonts and style sheets, and nothing a
// document could read as data.
bool isDrawable(const QByteArray &contentType)
{
    const qsizetype parameters = contentType.indexOf(';');
    const QByteArray type = (parameters < 0 ? contentType : contentType.left(parameters)).trimmed().toLower();
    static const QList<QByteArray> fontTypes{"application/font-woff", "application/font-sfnt",
                                             "application/x-font-ttf", "application/x-font-otf",
                                             "application/x-font-woff", "application/vnd.ms-fontobject"};
    return (type.startsWith("image/") && type.size() > 6) || (type.startsWith("font/") && type.size() > 5) ||
           type == "text/css" || fontTypes.contains(type);
}

// What the channel answers while, or after, the browser's own process ended.
const QString goneCode = QStringLiteral("no_webview");

// A page of `widthIn` by `heightIn` inches, edge to edge; invalid when either is not positive.
QPageLayout rollLayout(double widthIn, double heightIn, bool landscape)
{
    const QPageSize size(QSizeF(widthIn, heightIn), QPageSize::Inch, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Inch);
}

}

// The current view while a print dialog is open for its document. A load
// meanwhile retires the view rather than replace the document the dialog is
// to print; a retired view goes once no dialog or print needs it.
struct WinPrintHost::ViewHold {
    QPointer<QWebEngineView> view;
    bool retired = false;

    ~ViewHold()
    {
        if (retired && view)
            view->deleteLater();
    }
};

WinPrintHost::WinPrintHost(QWidget *owner, QObject *parent)
    : QObject(parent), owner_(owner), channel_(QString::fromLatin1(channelName)), guard_(new RequestGuard(this)),
      fontsFolder_(DefaultFontsFolder())
{
    loadDeadline_.setSingleShot(true);
    loadDeadline_.setInterval(defaultLoadDeadline);
    connect(&loadDeadline_, &QTimer::timeout, this, &WinPrintHost::OnLoadDeadline);
    channel_.setMethodCallHandler([this](const QString &method, const QVariant &arguments, Reply reply) {
        OnMethodCall(method, arguments, std::move(reply));
    });
}

WinPrintHost::~WinPrintHost()
{
    channel_.setMethodCallHandler(nullptr);
    loadDeadline_.stop();
    // Whatever is still waiting is dropped unanswered.
    pendingLoad_.reset();
    waiting_.clear();
    prints_.Clear();
    // Every page goes before the profile they share.
    for (const QPointer<QWebEngineView> &view : std::as_const(retired_))
        delete view.data();
    DestroyWebView();
    delete profile_;
}

void WinPrintHost::PrepareProcess()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    PrintHostAddress::RegisterScheme();
}

namespace {

QLoggingCategory::CategoryFilter earlierFilter = nullptr;

// The browser's start-up note reads the shared GL context, and where there is none (a
// program that made none at its start) it reads through a null pointer: the note stays
// off whatever the logging rules say.
void withoutContextNote(QLoggingCategory *category)
{
    if (earlierFilter)
        earlierFilter(category);
    if (qstrcmp(category->categoryName(), "qt.webenginecontext") == 0)
        category->setEnabled(QtInfoMsg, false);
}

}

// The pages are printed and captured, never seen on screen: drawn in software they
// need no GL context, which the program does not make for them. The switch is the
// only one the browser is given; the start took away any the environment set.
void WinPrintHost::DrawWithoutGpu()
{
    static const bool done = [] {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
        earlierFilter = QLoggingCategory::installFilter(&withoutContextNote);
        return true;
    }();
    Q_UNUSED(done)
}

void WinPrintHost::SetServerAddress(const QUrl &server)
{
    server_ = server;
    guard_->SetServer(server);
}

QString WinPrintHost::DefaultFontsFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data/app_assets/assets/fonts");
}

QString WinPrintHost::FontPath(const QString &rest, const QString &fontsFolder)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._/-]+$"));
    const QString path = rest.left(rest.indexOf(QRegularExpression(QStringLiteral("[?#]"))));
    if (path.size() < 5 || path.size() > longestFontPath || path.contains(QLatin1String("..")) ||
        !allowed.match(path).hasMatch() || path.count(QLatin1Char('/')) != 1 ||
        !path.endsWith(QLatin1String(".ttf"), Qt::CaseInsensitive))
        return {};
    const QString folder = path.section(QLatin1Char('/'), 0, 0);
    const QString file = path.section(QLatin1Char('/'), 1);
    if (folder.isEmpty() || file.size() <= 4)
        return {};
    // A link inside the fonts folder must not lead out of it.
    const QString root = QFileInfo(fontsFolder).canonicalFilePath();
    const QString found = QFileInfo(QDir(fontsFolder).filePath(path)).canonicalFilePath();
    if (root.isEmpty() || found.isEmpty() || !found.startsWith(root + QLatin1Char('/')))
        return {};
    return found;
}

void WinPrintHost::OnMethodCall(const QString &method, const QVariant &arguments, Reply reply)
{
    const QVariantMap map = arguments.typeId() == QMetaType::QVariantMap ? arguments.toMap() : QVariantMap();
    const QDeadlineTimer printStartBy(printStartDeadline_);
    EnsureWebView([this, method, map, printStartBy, reply](const QString &failure) {
        if (!failure.isEmpty())
            reply->error(QStringLiteral("no_webview"), failure);
        else
            Dispatch(method, map, printStartBy, reply);
    });
}

void WinPrintHost::EnsureWebView(CallTask task)
{
    if (ready_) {
        task(QString());
        return;
    }
    waiting_.push_back(std::move(task));
    if (creating_)
        return;
    creating_ = true;
    CreateWebView();
}

void WinPrintHost::CreateWebView()
{
    DestroyWebView();
    if (!profile_) {
        BrowserSwitches::TellSandbox();
        DrawWithoutGpu();
        profile_ = new QWebEngineProfile(this);  // off the record: nothing of a document is kept on disk
        profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        profile_->setUrlRequestInterceptor(guard_);
        profile_->installUrlSchemeHandler(
            PrintHostAddress::scheme,
            new DocSchemeHandler([this](QWebEngineUrlRequestJob *job) { ServeResource(job); }, profile_));
    }

    view_ = new QWebEngineView();
    page_ = new PrintHostPage(profile_, view_);
    view_->setPage(page_);
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    devTools_ = new DevToolsBridge(view_, page_, QSize(viewWidth, viewHeight), view_);
    connect(page_, &QWebEnginePage::loadingChanged, this, &WinPrintHost::OnLoadingChanged);
    connect(page_, &QWebEnginePage::renderProcessTerminated, this, &WinPrintHost::OnBrowserGone);
    connect(view_, &QWebEngineView::printFinished, this, &WinPrintHost::OnPrintFinished);
    KeepOffScreen(*view_);
    view_->resize(viewWidth, viewHeight);
    view_->show();
    page_->load(PrintHostAddress::PageUrl());
}

// Shown but never on screen: a view never shown paints nothing and runs no
// animation frames. A window that gets its first texture-drawn child after
// it is shown is made anew, and a real window system then maps it whatever
// the attribute says; the browser's own drawing widget comes late, so the
// window has such a child from the start and is never made again.
void WinPrintHost::KeepOffScreen(QWidget &view)
{
    view.setAttribute(Qt::WA_DontShowOnScreen);
    auto *early = new QQuickWidget(&view);
    early->hide();
}

// The browser's process ended (it crashed or was killed): whatever waited on
// this view fails now, and the next call makes a fresh browser.
void WinPrintHost::OnBrowserGone(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode)
{
    auto *page = qobject_cast<QWebEnginePage *>(sender());
    if (!page || page != page_)
        return;
    const QString text = QStringLiteral("the browser's process ended (status %1, exit code %2)").arg(int(status)).arg(exitCode);
    QWebEngineView *view = view_;
    disconnect(page_, nullptr, this, nullptr);
    disconnect(view_, nullptr, this, nullptr);
    // The calls still open on it end now, as failures of the browser, not of their documents.
    goneText_ = text;
    devTools_->DocumentReplaced();
    goneText_.clear();
    loadDeadline_.stop();
    stopping_ = false;
    if (const Reply load = std::exchange(pendingLoad_, nullptr))
        load->error(goneCode, text);
    // An open dialog still holds the view; it goes with the dialog at the latest.
    if (const std::shared_ptr<ViewHold> hold = viewHold_.lock()) {
        hold->retired = true;
        viewHold_.reset();
        retired_.removeAll(nullptr);
        retired_.append(view);
    } else {
        view->deleteLater();
    }
    view_ = nullptr;
    page_ = nullptr;
    devTools_ = nullptr;
    ready_ = false;
    prints_.Abandon(view);
    if (creating_)
        FailPending(text);
}

void WinPrintHost::DestroyWebView()
{
    delete view_;  // takes the page and the bridge with it; the profile must outlive them
    view_ = nullptr;
    page_ = nullptr;
    devTools_ = nullptr;
}

void WinPrintHost::OnCreationLoaded(bool ok, int status)
{
    creating_ = false;
    if (!ok) {
        FailPending(QStringLiteral("Qt WebEngine navigation status %1").arg(status));
        return;
    }
    ready_ = true;
    const auto waiting = std::exchange(waiting_, {});
    for (const CallTask &task : waiting)
        task(QString());
}

void WinPrintHost::FailPending(const QString &text)
{
    creating_ = false;
    const auto waiting = std::exchange(waiting_, {});
    for (const CallTask &task : waiting)
        task(text);
}

void WinPrintHost::Dispatch(const QString &method, const QVariantMap &arguments, QDeadlineTimer printStartBy,
                            Reply reply)
{
    if (method == QLatin1String("load")) {
        Load(ArgString(arguments, QStringLiteral("html")), reply);
    } else if (method == QLatin1String("cdp")) {
        const QString params = ArgString(arguments, QStringLiteral("params"));
        RunDevToolsCall(ArgString(arguments, QStringLiteral("method")), params, reply);
    } else if (method == QLatin1String("print")) {
        const bool landscape = ArgBool(arguments, QStringLiteral("landscape"));
        const double heightIn = ArgDouble(arguments, QStringLiteral("heightIn"));
        const double widthIn = ArgDouble(arguments, QStringLiteral("widthIn"));
        PrintSilent(ArgString(arguments, QStringLiteral("printer")), widthIn, heightIn, landscape, printStartBy, reply);
    } else if (method == QLatin1String("dialog")) {
        const bool landscape = ArgBool(arguments, QStringLiteral("landscape"));
        const double heightIn = ArgDouble(arguments, QStringLiteral("heightIn"));
        const double widthIn = ArgDouble(arguments, QStringLiteral("widthIn"));
        ShowPrintDialog(widthIn, heightIn, landscape, reply);
    } else {
        reply->notImplemented();
    }
}

bool WinPrintHost::ArgBool(const QVariantMap &arguments, const QString &key)
{
    const QVariant value = arguments.value(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

double WinPrintHost::ArgDouble(const QVariantMap &arguments, const QString &key)
{
    const QVariant value = arguments.value(key);
    return value.typeId() == QMetaType::Double ? value.toDouble() : 0.0;
}

QString WinPrintHost::ArgString(const QVariantMap &arguments, const QString &key)
{
    const QVariant value = arguments.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

void WinPrintHost::Load(const QString &html, Reply reply)
{
    if (pendingLoad_) {
        reply->error(QStringLiteral("busy"), QStringLiteral("a document is already loading"));
        return;
    }
    if (const std::shared_ptr<ViewHold> hold = viewHold_.lock()) {
        RetireView(*hold);
        EnsureWebView([this, html, reply](const QString &failure) {
            if (!failure.isEmpty())
                reply->error(QStringLiteral("no_webview"), failure);
            else
                Load(html, reply);
        });
        return;
    }
    pageHtml_ = html.toUtf8();
    pendingLoad_ = std::move(reply);
    loadDeadline_.start();
    if (!stopping_)
        page_->load(PrintHostAddress::PageUrl());
}

void WinPrintHost::OnLoadingChanged(const QWebEngineLoadingInfo &info)
{
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        if (devTools_)
            devTools_->DocumentReplaced();
        return;
    }
    const bool ok = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
    if (creating_)
        OnCreationLoaded(ok, info.errorCode());
    else if (stopping_)
        OnStopped();
    else
        OnNavigationCompleted(ok, info.errorCode());
}

// The end of the document stopped at its deadline answers nobody; the load
// that waited for it navigates now.
void WinPrintHost::OnStopped()
{
    stopping_ = false;
    if (pendingLoad_)
        page_->load(PrintHostAddress::PageUrl());
}

void WinPrintHost::OnNavigationCompleted(bool ok, int status)
{
    if (!pendingLoad_)
        return;
    loadDeadline_.stop();
    const Reply reply = std::exchange(pendingLoad_, nullptr);
    if (ok)
        reply->success(QVariant());
    else
        reply->error(QStringLiteral("load_failed"), QStringLiteral("navigation status %1").arg(status));
}

void WinPrintHost::OnLoadDeadline()
{
    if (!pendingLoad_)
        return;
    const Reply reply = std::exchange(pendingLoad_, nullptr);
    // A document still loading stops some time after it is asked to: a
    // navigation started before then may be cancelled by the stop, and the
    // stop's end would answer it. One not yet started is dropped silently.
    stopping_ = page_->isLoading();
    page_->triggerAction(QWebEnginePage::Stop);
    reply->error(QStringLiteral("load_failed"),
                 QStringLiteral("navigation did not finish within %1 s").arg(deadlineSeconds(loadDeadline_.intervalAsDuration())));
}

void WinPrintHost::RunDevToolsCall(const QString &method, const QString &params, Reply reply)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(params.isEmpty() ? QByteArray("{}") : params.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        reply->error(QStringLiteral("cdp_failed"), QStringLiteral("0x80070057"));  // E_INVALIDARG: refused
        return;
    }
    devTools_->Call(method, doc.object(), [this, reply](bool ok, const QString &json) {
        if (ok)
            reply->success(json);
        else if (!goneText_.isEmpty())
            reply->error(goneCode, goneText_);
        else
            reply->error(QStringLiteral("cdp_failed"), QStringLiteral("0x80004005 ") + json);
    });
}

void WinPrintHost::PrintSilent(const QString &printer, double widthIn, double heightIn, bool landscape,
                               QDeadlineTimer startBy, Reply reply)
{
    const QPrinterInfo info = printer.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(printer);
    if (info.isNull()) {
        reply->success(QStringLiteral("unavailable"));
        return;
    }
    auto device = std::make_shared<QPrinter>(info, QPrinter::HighResolution);
    device->setFullPage(true);
    const QPageLayout layout = rollLayout(widthIn, heightIn, landscape);
    if (!layout.pageSize().isValid() || !device->setPageLayout(layout)) {
        reply->success(QStringLiteral("other"));
        return;
    }
    const QString late = QStringLiteral("the print did not start within %1 s").arg(deadlineSeconds(printStartDeadline_));
    prints_.Add({PrintOn(view_, device),
                 [reply](bool ok) { reply->success(ok ? QStringLiteral("ok") : QStringLiteral("other")); },
                 [reply, late] { reply->error(QStringLiteral("expired"), late); }, startBy, view_});
}

void WinPrintHost::ShowPrintDialog(double widthIn, double heightIn, bool landscape, Reply reply)
{
    auto device = std::make_shared<QPrinter>(QPrinter::HighResolution);
    auto *dialog = new QPrintDialog(device.get(), owner_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::NonModal);
    // The dialog belongs to the main window and may outlive the host: it keeps its printer.
    connect(dialog, &QObject::destroyed, dialog, [device] {});
    // It prints the document it was opened for, whatever is loaded meanwhile.
    const std::shared_ptr<ViewHold> hold = HoldView();
    // A roll keeps its own page whatever paper the printer or the PDF file offers:
    // on a sheet it would be blown up to the sheet's width.
    const QPageLayout roll = rollLayout(widthIn, heightIn, landscape);
    connect(dialog, &QDialog::finished, this, [this, device, hold, roll](int result) {
        if (result != QDialog::Accepted)
            return;
        if (roll.pageSize().isValid()) {
            device->setFullPage(true);
            device->setPageLayout(roll);
        }
        prints_.Add({PrintOn(hold->view, device), [hold](bool) {}, [] {}, QDeadlineTimer(QDeadlineTimer::Forever),
                     hold->view.data()});
    });
    dialog->show();
    PlaceDialog(dialog);
    reply->success(QVariant());
}

std::shared_ptr<WinPrintHost::ViewHold> WinPrintHost::HoldView()
{
    std::shared_ptr<ViewHold> hold = viewHold_.lock();
    if (!hold) {
        hold = std::make_shared<ViewHold>();
        hold->view = view_;
        viewHold_ = hold;
    }
    return hold;
}

// The held view leaves the host with its document; the next call makes a fresh one.
void WinPrintHost::RetireView(ViewHold &hold)
{
    hold.retired = true;
    viewHold_.reset();
    disconnect(page_, nullptr, this, nullptr);
    retired_.removeAll(nullptr);
    retired_.append(view_);
    view_ = nullptr;
    page_ = nullptr;
    devTools_ = nullptr;
    ready_ = false;
    stopping_ = false;  // a stop under way ends on the retired view
}

std::function<bool()> WinPrintHost::PrintOn(QPointer<QWebEngineView> view, std::shared_ptr<QPrinter> printer)
{
    return [view, printer] {
        if (!view)
            return false;
        view->print(printer.get());
        return true;
    };
}

void WinPrintHost::PlaceDialog(QWidget *dialog) const
{
    if (!owner_)
        return;
    std::optional<QRect> workArea;
    if (const QScreen *screen = owner_->screen())
        workArea = screen->availableGeometry();
    dialog->move(DialogPlacement::Position(owner_->frameGeometry(), dialog->frameGeometry().size(), workArea));
}

void WinPrintHost::ServeResource(QWebEngineUrlRequestJob *job)
{
    const QString address = job->requestUrl().toString(QUrl::FullyEncoded);
    if (address == PrintHostAddress::PageAddress()) {
        auto *body = new QBuffer(job);
        body->setData(pageHtml_);
        body->open(QIODevice::ReadOnly);
        job->reply(QByteArrayLiteral("text/html; charset=utf-8"), body);
        return;
    }
    if (address.startsWith(PrintHostAddress::ServerPrefix()) && job->requestMethod() == "GET") {
        Crash::run(ServeFromServer(job, PrintHostAddress::ServerUrl(job->requestUrl(), server_)),
                   QStringLiteral("PrintHost.ServerResource"));
        return;
    }
    if (address.startsWith(PrintHostAddress::FontPrefix())) {
        const QString path = FontPath(address.mid(PrintHostAddress::FontPrefix().size()), fontsFolder_);
        auto *file = new QFile(path, job);
        if (!path.isEmpty() && file->open(QIODevice::ReadOnly)) {
            job->reply(QByteArrayLiteral("font/ttf"), file);
            return;
        }
    }
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
}

// Through the application's transport, with the session; a redirect, a refusal or
// anything but a picture, a font or a style sheet is a failed load.
QCoro::Task<> WinPrintHost::ServeFromServer(QPointer<QWebEngineUrlRequestJob> job, QUrl url)
{
    std::optional<RawResponse> reply;
    try {
        reply = co_await Api::serverResource(url);
    } catch (const NetFault &) {
    } catch (const ServerRefusal &) {
    }
    if (!job)
        co_return;
    if (!reply || reply->status < 200 || reply->status > 299 || !isDrawable(reply->contentType)) {
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
        co_return;
    }
    auto *body = new QBuffer(job);
    body->setData(reply->body);
    body->open(QIODevice::ReadOnly);
    job->reply(reply->contentType, body);
}

void WinPrintHost::OnPrintFinished(bool ok) { prints_.Finished(ok); }
