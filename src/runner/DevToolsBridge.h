#pragma once

#include <QColor>
#include <QDeadlineTimer>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSize>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class EvalSink;
class FrameWait;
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

    // Longer than a loaded machine needs to lay out and draw, shorter than the caller waits.
    static constexpr std::chrono::milliseconds defaultFrameDeadline{20000};
    // The tallest view a capture draws at once, in device pixels: on GL the view draws
    // nothing below a height the driver allows, so a taller capture is taken in strips.
    static constexpr int tallestFramePx = 4096;

    DevToolsBridge(QWebEngineView *view, QWebEnginePage *page, QSize baseSize, QObject *parent);

    // How long one call may wait for the page to take a size and for the
    // view to draw it; past it the call fails rather than answer from an old frame.
    void SetFrameDeadline(std::chrono::milliseconds deadline) { frameDeadline_ = deadline; }

    void Call(const QString &method, const QJsonObject &params, Done done);

    // A new document replaces the script world: evaluations still open fail.
    void DocumentReplaced();

private:
    using Evaluated = std::function<void(std::optional<QJsonObject>)>;
    // An empty error (else the protocol's error object) and the viewport the page reported.
    using Settled = std::function<void(const QString &error, const QJsonObject &viewport)>;
    // A capture taller than a frame may be, taken a strip at a time into its picture.
    struct Strips {
        QRectF clip;
        double scale;
        int cssWidth;
        QImage picture;
        int row;
        QSize restore;
        QDeadlineTimer deadline;
        Done done;
    };

    int Evaluate(const QString &expression, bool awaitPromise, Evaluated done);
    void EvaluateBy(const QString &expression, QDeadlineTimer deadline, const QString &lateError, Settled done);
    void OnSettled(int id, const QString &json);
    void InstallBootstrap();

    void SetEmulatedMedia(const QString &media, Done done);
    void SetMetrics(QSize cssSize, Done done);
    void ResizeTo(QSize cssSize, double zoom, QDeadlineTimer deadline, std::optional<QColor> mark, Settled done,
                  std::optional<QPointF> scroll = std::nullopt);
    void CaptureScreenshot(const QJsonObject &params, Done done);
    void CaptureStrip(std::shared_ptr<Strips> strips);
    QSize CaptureSize(const QRectF &clip, double scale, bool beyondViewport) const;
    void AwaitMarkedFrame(QColor mark, QDeadlineTimer deadline, std::function<void(const QString &, const QImage &)> done);
    void FinishCapture(const QString &png, QSize restore, QDeadlineTimer deadline, Done done);
    void FailCapture(const QString &error, QSize restore, Done done);
    void Unmark();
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
    QPointer<FrameWait> frameWait_;
    int captures_ = 0;
    int settles_ = 0;
    std::chrono::milliseconds frameDeadline_ = defaultFrameDeadline;
};
