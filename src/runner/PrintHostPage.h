#pragma once

#include <QWebEnginePage>

// The hidden browser's page. The documents it shows come from the company's
// server, so it may only show the print host's own page: navigation elsewhere
// is refused, no window opens, script dialogs are answered silently and none of
// the document's own scripts runs.
class PrintHostPage : public QWebEnginePage {
    Q_OBJECT
public:
    PrintHostPage(QWebEngineProfile *profile, QObject *parent);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl &origin, const QString &message) override;
    bool javaScriptConfirm(const QUrl &origin, const QString &message) override;
    bool javaScriptPrompt(const QUrl &origin, const QString &message, const QString &defaultValue,
                          QString *result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                  const QString &source) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                            const QStringList &acceptedMimeTypes) override;
};
