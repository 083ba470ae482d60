#include "runner/DevToolsBridge.h"

#include "runner/EvalSink.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPageLayout>
#include <QPixmap>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QTimer>
#include <QPointer>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>
#include <cmath>

namespace {

constexpr quint32 worldId = QWebEngineScript::ApplicationWorld;

const char *bootstrapScript = R"JS(
(function(){
  var sink = new Promise(function(r){ new QWebChannel(qt.webChannelTransport, function(c){ r(c.objects.sink); }); });
  window.__qelSettle = function(id, text){ sink.then(function(s){ s.settle(id, text); }); };
})();
)JS";

// Runs one expression the way Runtime.evaluate does with returnByValue.
const char *evaluateScript = R"JS(
(function(id, expression, awaitPromise){
  function wrap(v){ var o = {type: typeof v}; if (v === null) o.subtype = 'null'; if (v !== undefined) o.value = v; return o; }
  function failure(e){
    var d = String(e && e.stack || e);
    return {result: {type: 'object', subtype: 'error', description: d},
            exceptionDetails: {exceptionId: id, text: 'Uncaught', lineNumber: 0, columnNumber: 0,
                               exception: {type: 'object', subtype: 'error', className: (e && e.name) || 'Error', description: d}}};
  }
  function send(r){ var t; try { t = JSON.stringify(r); } catch (e) { t = JSON.stringify(failure(e)); } window.__qelSettle(id, t); }
  var v;
  try { v = (0, eval)(expression); } catch (e) { send(failure(e)); return; }
  if (awaitPromise && v && typeof v.then === 'function')
    Promise.resolve(v).then(function(x){ send({result: wrap(x)}); }, function(e){ send(failure(e)); });
  else
    send({result: wrap(v)});
})(%1, %2, %3)
)JS";

// Print media on a screen: every media query of type print now matches
// ("all") and every one of type screen does not ("print"); the originals are
// kept so that the empty media puts them back.
const char *mediaScript = R"JS(
(function(media){
  var saved = window.__qelMedia || (window.__qelMedia = []);
  function swap(text){
    return text.split(',').map(function(q){
      return q.replace(/^(\s*(?:only\s+|not\s+)?)(print|screen)\b/i, function(m, pre, t){
        return pre + (t.toLowerCase() === 'print' ? 'all' : 'print'); });
    }).join(',');
  }
  function sheet(s, out){
    var rules; try { rules = s.cssRules; } catch (e) { return; }
    if (s.media && s.media.mediaText) out.push(s.media);
    walk(rules, out);
  }
  function walk(rules, out){
    if (!rules) return;
    for (var i = 0; i < rules.length; i++){
      var r = rules[i];
      if (r.styleSheet) sheet(r.styleSheet, out);
      if ((r.type === 4 || r.type === 3) && r.media && r.media.mediaText) out.push(r.media);
      if (r.type !== 3 && r.cssRules) walk(r.cssRules, out);
    }
  }
  while (saved.length){ var s = saved.pop(); s.list.mediaText = s.text; }
  if (media === 'print'){
    var out = [];
    for (var i = 0; i < document.styleSheets.length; i++) sheet(document.styleSheets[i], out);
    out.forEach(function(l){ var t = l.mediaText; saved.push({list: l, text: t}); l.mediaText = swap(t); });
  }
  return 1;
})(%1)
)JS";

// Resolves once the viewport has the wanted CSS size and two frames have been
// drawn at it (or after three seconds, whatever the size).
const char *settleScript = R"JS(
new Promise(function(r){
  var done = false;
  function finish(){ done = true; requestAnimationFrame(function(){ requestAnimationFrame(function(){
    r({w: window.innerWidth, h: window.innerHeight, x: window.scrollX, y: window.scrollY}); }); }); }
  function check(){ if (!done && Math.abs(window.innerWidth - %1) <= 1 && Math.abs(window.innerHeight - %2) <= 1) finish(); }
  window.addEventListener('resize', check);
  check();
  setTimeout(function(){ if (!done) finish(); }, 3000);
})
)JS";

const char *layoutMetricsScript = R"JS(
(function(){
  var e = document.documentElement, b = document.body;
  var w = Math.max(e.scrollWidth, b ? b.scrollWidth : 0, e.clientWidth);
  var h = Math.max(e.scrollHeight, b ? b.scrollHeight : 0, e.clientHeight);
  var lv = {pageX: window.scrollX, pageY: window.scrollY, clientWidth: e.clientWidth, clientHeight: e.clientHeight};
  var vv = {offsetX: 0, offsetY: 0, pageX: window.scrollX, pageY: window.scrollY,
            clientWidth: window.innerWidth, clientHeight: window.innerHeight, scale: 1, zoom: 1};
  var cs = {x: 0, y: 0, width: w, height: h};
  return {layoutViewport: lv, visualViewport: vv, contentSize: cs,
          cssLayoutViewport: lv, cssVisualViewport: vv, cssContentSize: cs};
})()
)JS";

QString jsonText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString jsLiteral(const QJsonValue &value)
{
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString protocolError(int code, const QString &message)
{
    return jsonText({{QStringLiteral("code"), code}, {QStringLiteral("message"), message}});
}

QString contextDestroyed() { return protocolError(-32000, QStringLiteral("Execution context was destroyed.")); }

QString invalidParams(const QString &what) { return protocolError(-32602, QStringLiteral("Invalid parameters: ") + what); }

bool threw(const QJsonObject &result) { return result.contains(QStringLiteral("exceptionDetails")); }

}

DevToolsBridge::DevToolsBridge(QWebEngineView *view, QWebEnginePage *page, QSize baseSize, QObject *parent)
    : QObject(parent), view_(view), page_(page), baseSize_(baseSize), cssSize_(baseSize),
      sink_(new EvalSink(this)), channel_(new QWebChannel(this))
{
    channel_->registerObject(QStringLiteral("sink"), sink_);
    page_->setWebChannel(channel_, worldId);
    connect(sink_, &EvalSink::settled, this, &DevToolsBridge::OnSettled);
    InstallBootstrap();
}

void DevToolsBridge::InstallBootstrap()
{
    QFile library(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    library.open(QIODevice::ReadOnly);
    QWebEngineScript script;
    script.setName(QStringLiteral("qel-bridge"));
    script.setSourceCode(QString::fromUtf8(library.readAll()) + QString::fromLatin1(bootstrapScript));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(worldId);
    script.setRunsOnSubFrames(false);
    page_->scripts().insert(script);
}

void DevToolsBridge::DocumentReplaced()
{
    const auto open = std::exchange(open_, {});
    for (const Evaluated &done : open)
        done(std::nullopt);
}

void DevToolsBridge::Evaluate(const QString &expression, bool awaitPromise, Evaluated done)
{
    const int id = ++nextId_;
    open_.insert(id, std::move(done));
    page_->runJavaScript(QString::fromLatin1(evaluateScript)
                             .arg(id)
                             .arg(jsLiteral(expression), awaitPromise ? QStringLiteral("true") : QStringLiteral("false")),
                         worldId);
}

void DevToolsBridge::OnSettled(int id, const QString &json)
{
    const auto found = open_.find(id);
    if (found == open_.end())
        return;
    const Evaluated done = found.value();
    open_.erase(found);
    done(QJsonDocument::fromJson(json.toUtf8()).object());
}

void DevToolsBridge::Call(const QString &method, const QJsonObject &params, Done done)
{
    if (method == QLatin1String("Runtime.evaluate")) {
        const QJsonValue expression = params.value(QStringLiteral("expression"));
        if (!expression.isString())
            return done(false, invalidParams(QStringLiteral("expression")));
        Evaluate(expression.toString(), params.value(QStringLiteral("awaitPromise")).toBool(),
                 [done](std::optional<QJsonObject> result) {
                     if (!result)
                         return done(false, contextDestroyed());
                     done(true, jsonText(*result));
                 });
    } else if (method == QLatin1String("Emulation.setEmulatedMedia")) {
        SetEmulatedMedia(params.value(QStringLiteral("media")).toString(), done);
    } else if (method == QLatin1String("Emulation.setDeviceMetricsOverride")) {
        const int width = params.value(QStringLiteral("width")).toInt(-1);
        const int height = params.value(QStringLiteral("height")).toInt(-1);
        if (width < 0 || height < 0)
            return done(false, invalidParams(QStringLiteral("width and height")));
        // As in the protocol, 0 leaves that side as it is without the override.
        cssSize_ = QSize(width > 0 ? width : baseSize_.width(), height > 0 ? height : baseSize_.height());
        ResizeTo(cssSize_, 1, [done](std::optional<QJsonObject> settled) {
            settled ? done(true, QStringLiteral("{}")) : done(false, contextDestroyed());
        });
    } else if (method == QLatin1String("Emulation.clearDeviceMetricsOverride")) {
        cssSize_ = baseSize_;
        ResizeTo(cssSize_, 1, [done](std::optional<QJsonObject> settled) {
            settled ? done(true, QStringLiteral("{}")) : done(false, contextDestroyed());
        });
    } else if (method == QLatin1String("Page.getLayoutMetrics")) {
        EvaluateValue(QString::fromLatin1(layoutMetricsScript), done);
    } else if (method == QLatin1String("Page.captureScreenshot")) {
        CaptureScreenshot(params, done);
    } else if (method == QLatin1String("Page.printToPDF")) {
        PrintToPdf(params, done);
    } else {
        done(false, protocolError(-32601, QStringLiteral("'%1' wasn't found").arg(method)));
    }
}

void DevToolsBridge::EvaluateValue(const QString &expression, Done done)
{
    Evaluate(expression, true, [done](std::optional<QJsonObject> result) {
        if (!result)
            return done(false, contextDestroyed());
        if (threw(*result))
            return done(false, jsonText(result->value(QStringLiteral("exceptionDetails")).toObject()));
        const QJsonValue value = result->value(QStringLiteral("result")).toObject().value(QStringLiteral("value"));
        done(true, jsonText(value.toObject()));
    });
}

void DevToolsBridge::SetEmulatedMedia(const QString &media, Done done)
{
    if (!media.isEmpty() && media != QLatin1String("print") && media != QLatin1String("screen"))
        return done(false, invalidParams(QStringLiteral("media")));
    Evaluate(QString::fromLatin1(mediaScript).arg(jsLiteral(media)), false, [done](std::optional<QJsonObject> result) {
        if (!result)
            return done(false, contextDestroyed());
        if (threw(*result))
            return done(false, jsonText(result->value(QStringLiteral("exceptionDetails")).toObject()));
        done(true, QStringLiteral("{}"));
    });
}

void DevToolsBridge::ResizeTo(QSize cssSize, double zoom, std::function<void(std::optional<QJsonObject>)> done)
{
    page_->setZoomFactor(zoom);
    view_->resize(qMax(1, qRound(cssSize.width() * zoom)), qMax(1, qRound(cssSize.height() * zoom)));
    Evaluate(QString::fromLatin1(settleScript).arg(cssSize.width()).arg(cssSize.height()), true,
             [done](std::optional<QJsonObject> result) {
                 if (!result)
                     return done(std::nullopt);
                 done(result->value(QStringLiteral("result")).toObject().value(QStringLiteral("value")).toObject());
             });
}

void DevToolsBridge::CaptureScreenshot(const QJsonObject &params, Done done)
{
    const QString format = params.value(QStringLiteral("format")).toString(QStringLiteral("png"));
    if (format != QLatin1String("png"))
        return done(false, invalidParams(QStringLiteral("format")));
    const QJsonObject clip = params.value(QStringLiteral("clip")).toObject();
    const double x = clip.value(QStringLiteral("x")).toDouble();
    const double y = clip.value(QStringLiteral("y")).toDouble();
    const double width = clip.value(QStringLiteral("width")).toDouble(cssSize_.width());
    const double height = clip.value(QStringLiteral("height")).toDouble(cssSize_.height());
    const double scale = clip.value(QStringLiteral("scale")).toDouble(1);
    if (width <= 0 || height <= 0 || scale < 0.25 || scale > 5)
        return done(false, invalidParams(QStringLiteral("clip")));

    // Beyond the viewport means: grow the view over the clip for the length of the capture.
    QSize cssSize = cssSize_;
    if (params.value(QStringLiteral("captureBeyondViewport")).toBool())
        cssSize = cssSize.expandedTo(QSize(int(std::ceil(x + width)), int(std::ceil(y + height))));
    const QSize restore = cssSize_;
    ResizeTo(cssSize, scale, [=, this](std::optional<QJsonObject> settled) {
        if (!settled)
            return done(false, contextDestroyed());
        WaitForFrames([=, this] { GrabClip(*settled, QRectF(x, y, width, height), scale, restore, done); });
    });
}

void DevToolsBridge::GrabClip(const QJsonObject &settled, const QRectF &clip, double scale, QSize restore, Done done)
{
    const double scrollX = settled.value(QStringLiteral("x")).toDouble();
    const double scrollY = settled.value(QStringLiteral("y")).toDouble();
    const QImage whole = view_->grab().toImage();
    const QSize wanted(qMax(1, qRound(clip.width() * scale)), qMax(1, qRound(clip.height() * scale)));
    const QRect area(qRound((clip.x() - scrollX) * scale), qRound((clip.y() - scrollY) * scale), wanted.width(),
                     wanted.height());
    const QImage shot = whole.copy(area);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    shot.save(&buffer, "PNG");
    const QString data = QString::fromLatin1(png.toBase64());
    ResizeTo(restore, 1, [done, data](std::optional<QJsonObject>) {
        done(true, jsonText({{QStringLiteral("data"), data}}));
    });
}

// The page has laid itself out at the new size, but its frames reach the view
// a little later: wait until the view has drawn and then stayed still.
void DevToolsBridge::WaitForFrames(std::function<void()> done)
{
    auto *widget = qobject_cast<QQuickWidget *>(view_->focusProxy());
    QQuickWindow *window = widget ? widget->quickWindow() : nullptr;
    auto *quiet = new QTimer(this);
    auto *cap = new QTimer(quiet);
    quiet->setSingleShot(true);
    cap->setSingleShot(true);
    auto finish = [quiet, done] {
        quiet->disconnect();
        quiet->deleteLater();
        done();
    };
    connect(quiet, &QTimer::timeout, this, finish);
    connect(cap, &QTimer::timeout, this, finish);
    if (window)
        connect(window, &QQuickWindow::afterRendering, quiet, [quiet] { quiet->start(150); });
    quiet->start(500);  // nothing drawn at all: what the view shows is already current
    cap->start(3000);
}

void DevToolsBridge::PrintToPdf(const QJsonObject &params, Done done)
{
    const auto inches = [&](const char *key, double fallback) {
        return params.value(QLatin1String(key)).toDouble(fallback);
    };
    const QPageSize size(QSizeF(inches("paperWidth", 8.5), inches("paperHeight", 11)), QPageSize::Inch, QString(),
                         QPageSize::ExactMatch);
    const QMarginsF margins(inches("marginLeft", 0.4), inches("marginTop", 0.4), inches("marginRight", 0.4),
                            inches("marginBottom", 0.4));
    const QPageLayout layout(size,
                             params.value(QStringLiteral("landscape")).toBool() ? QPageLayout::Landscape
                                                                                : QPageLayout::Portrait,
                             margins, QPageLayout::Inch);
    if (!size.isValid() || !layout.isValid())
        return done(false, invalidParams(QStringLiteral("paper size")));
    page_->settings()->setAttribute(QWebEngineSettings::PrintElementBackgrounds,
                                    params.value(QStringLiteral("printBackground")).toBool());
    QPointer<QWebEnginePage> page(page_);
    page_->printToPdf(
        [done, page](const QByteArray &pdf) {
            if (page)
                page->settings()->setAttribute(QWebEngineSettings::PrintElementBackgrounds, true);
            if (pdf.isEmpty())
                return done(false, protocolError(-32000, QStringLiteral("Printing failed")));
            done(true, jsonText({{QStringLiteral("data"), QString::fromLatin1(pdf.toBase64())}}));
        },
        layout);
}
