#include "runner/PrintHostPage.h"

#include "runner/PrintHostAddress.h"

#include <QWebEngineSettings>

PrintHostPage::PrintHostPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent)
{
    QWebEngineSettings *s = settings();
    // A printed document needs none of its own scripts, and with them a document could
    // reach other hosts past the request guard (WebRTC's STUN and TURN go out from the
    // browser itself, from any frame the document makes). The host's own scripts run in a
    // world of their own, which this does not touch.
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    s->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    s->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    s->setAttribute(QWebEngineSettings::PrintElementBackgrounds, true);

    connect(this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl &origin, Feature feature) {
        setFeaturePermission(origin, feature, PermissionDeniedByUser);
    });
}

bool PrintHostPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame)
{
    if (isMainFrame)
        return url.adjusted(QUrl::RemoveFragment) == PrintHostAddress::PageUrl();
    return url.scheme() == QLatin1String("about");
}

QWebEnginePage *PrintHostPage::createWindow(WebWindowType) { return nullptr; }

void PrintHostPage::javaScriptAlert(const QUrl &, const QString &) {}

bool PrintHostPage::javaScriptConfirm(const QUrl &, const QString &) { return false; }

bool PrintHostPage::javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *) { return false; }

void PrintHostPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) {}

QStringList PrintHostPage::chooseFiles(FileSelectionMode, const QStringList &, const QStringList &) { return {}; }
