#pragma once

#include "native/MethodChannel.h"
#include "runner/PrintQueue.h"
#include "runner/RequestGuard.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QCoro/QCoroTask>
#include <QUrl>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <QWebEnginePage>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class DevToolsBridge;
class PrintHostPage;
class QPrinter;
class QWebEngineLoadingInfo;
class QWebEngineProfile;
class QWebEngineUrlRequestJob;
class QWebEngineView;
class QWidget;

// Answers the channel "rorod/winprint" with a hidden browser: "load" shows a
// document, "cdp" runs DevTools protocol methods on it, "print" prints it
// without a dialog and "dialog" opens the print dialog over the main window.
// The browser is made on the first call; calls wait for it in arrival order.
class WinPrintHost : public QObject {
    Q_OBJECT
public:
    static constexpr auto channelName = "rorod/winprint";
    static constexpr std::chrono::milliseconds defaultLoadDeadline{30000};
    // As long as the print engine waits for a print to begin; one begun later
    // would come out after the engine had reported it failed.
    static constexpr std::chrono::milliseconds defaultPrintStartDeadline{30000};
    static constexpr int viewWidth = 1280;
    static constexpr int viewHeight = 1800;

    explicit WinPrintHost(QWidget *owner, QObject *parent = nullptr);
    ~WinPrintHost() override;

    // Must run before the application object exists.
    static void PrepareProcess();

    // The file a "/fonts/" request names, or empty when the rest of the
    // address is refused or the file does not lie in the fonts folder.
    static QString FontPath(const QString &rest, const QString &fontsFolder);
    static QString DefaultFontsFolder();

    void SetFontsFolder(const QString &folder) { fontsFolder_ = folder; }
    // The company's server (the session's), whose pictures and other resources the
    // documents may show: the program fetches them, the page itself reaches no network.
    void SetServerAddress(const QUrl &server);
    // A load whose document never finishes (a picture that never arrives)
    // would refuse every later load as busy; it fails at this deadline.
    void SetLoadDeadline(std::chrono::milliseconds deadline) { loadDeadline_.setInterval(deadline); }
    // From a "print" call's arrival; past it the call is answered "expired" unprinted.
    void SetPrintStartDeadline(std::chrono::milliseconds deadline) { printStartDeadline_ = deadline; }

private:
    using Reply = std::shared_ptr<MethodReply>;
    using CallTask = std::function<void(const QString &failure)>;
    struct ViewHold;

    void OnMethodCall(const QString &method, const QVariant &arguments, Reply reply);
    void EnsureWebView(CallTask task);
    void CreateWebView();
    static void DrawWithoutGpu();
    void DestroyWebView();
    static void KeepOffScreen(QWidget &view);
    void OnBrowserGone(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode);
    void OnCreationLoaded(bool ok, int status);
    void FailPending(const QString &text);
    void Dispatch(const QString &method, const QVariantMap &arguments, QDeadlineTimer printStartBy, Reply reply);

    static bool ArgBool(const QVariantMap &arguments, const QString &key);
    static double ArgDouble(const QVariantMap &arguments, const QString &key);
    static QString ArgString(const QVariantMap &arguments, const QString &key);

    void Load(const QString &html, Reply reply);
    void OnLoadingChanged(const QWebEngineLoadingInfo &info);
    void OnNavigationCompleted(bool ok, int status);
    void OnStopped();
    void OnLoadDeadline();
    void RunDevToolsCall(const QString &method, const QString &params, Reply reply);
    void PrintSilent(const QString &printer, double widthIn, double heightIn, bool landscape,
                     QDeadlineTimer startBy, Reply reply);
    // A page size (of a roll) given is the one the dialog's print keeps.
    void ShowPrintDialog(double widthIn, double heightIn, bool landscape, Reply reply);
    std::shared_ptr<ViewHold> HoldView();
    void RetireView(ViewHold &hold);
    static std::function<bool()> PrintOn(QPointer<QWebEngineView> view, std::shared_ptr<QPrinter> printer);
    void PlaceDialog(QWidget *dialog) const;
    void ServeResource(QWebEngineUrlRequestJob *job);
    static QCoro::Task<> ServeFromServer(QPointer<QWebEngineUrlRequestJob> job, QUrl url);

    void OnPrintFinished(bool ok);

    QPointer<QWidget> owner_;
    MethodChannel channel_;
    RequestGuard *guard_;
    QWebEngineProfile *profile_ = nullptr;
    QWebEngineView *view_ = nullptr;
    PrintHostPage *page_ = nullptr;
    DevToolsBridge *devTools_ = nullptr;
    // While the calls of a browser whose process ended are failed: why.
    QString goneText_;
    bool ready_ = false;
    bool creating_ = false;
    std::vector<CallTask> waiting_;
    QByteArray pageHtml_;
    Reply pendingLoad_;
    // A document stopped at its deadline is still loading; the next load waits for its end.
    bool stopping_ = false;
    QTimer loadDeadline_;
    QString fontsFolder_;
    QUrl server_;
    PrintQueue prints_;
    std::chrono::milliseconds printStartDeadline_ = defaultPrintStartDeadline;
    // The current view while a print dialog is open for its document.
    std::weak_ptr<ViewHold> viewHold_;
    // Views whose document an open dialog still prints; they go with the host at the latest.
    QList<QPointer<QWebEngineView>> retired_;
};
