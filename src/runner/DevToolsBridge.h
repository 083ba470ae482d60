#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QRectF>
#include <QSize>

#include <functional>
#include <optional>

class EvalSink;
class QWebChannel;
class QWebEnginePage;
class QWebEngineView;

// Answers the DevTools protocol methods the print engine sends by mapping each
// onto Qt WebEngine in-process; no debugging port is ever opened. Scripts run
// in an isolated world, out of reach of the document's own scripts, and report
// back through a web channel so that promises can be awaited.
class DevToolsBridge : public QObject {
    Q_OBJECT
public:
    // Success gives the result object's JSON text; failure the protocol's error object.
    using Done = std::function<void(bool ok, const QString &json)>;

    DevToolsBridge(QWebEngineView *view, QWebEnginePage *page, QSize baseSize, QObject *parent);

    void Call(const QString &method, const QJsonObject &params, Done done);

    // A new document replaces the script world: evaluations still open fail.
    void DocumentReplaced();

private:
    using Evaluated = std::function<void(std::optional<QJsonObject>)>;

    void Evaluate(const QString &expression, bool awaitPromise, Evaluated done);
    void OnSettled(int id, const QString &json);
    void InstallBootstrap();

    void SetEmulatedMedia(const QString &media, Done done);
    void ResizeTo(QSize cssSize, double zoom, std::function<void(std::optional<QJsonObject>)> done);
    void CaptureScreenshot(const QJsonObject &params, Done done);
    void WaitForFrames(std::function<void()> done);
    void GrabClip(const QJsonObject &settled, const QRectF &clip, double scale, QSize restore, Done done);
    void PrintToPdf(const QJsonObject &params, Done done);
    void EvaluateValue(const QString &expression, Done done);

    QWebEngineView *view_;
    QWebEnginePage *page_;
    QSize baseSize_;
    QSize cssSize_;
    EvalSink *sink_;
    QWebChannel *channel_;
    int nextId_ = 0;
    QHash<int, Evaluated> open_;
};
