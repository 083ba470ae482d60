/*
 * Answers a set of DevTools protocol methods for one web page from inside the process. Call picks
 * the handler by method name, and the answer comes later through done, as a JSON result or a JSON
 * error. Script results return through a web channel to OnSettled, which finds the waiting
 * callback in open_ by id. A capture is a chain of callbacks: resize and settle, wait for a frame
 * with the mark, cut out the clip, put the size back. The owner must call DocumentReplaced when
 * the document goes, as its open evaluations can no longer answer.
 */
#include "runner/DevToolsBridge.h"

#include "runner/EvalSink.h"
#include "runner/FrameWait.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPageLayout>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>
#include <cmath>

namespace {

// A script world apart from the page's own: both see the same document, but the page's scripts do
// not see globals such as __qelSettle, nor do expressions run here see the page's variables.
constexpr quint32 worldId = QWebEngineScript::ApplicationWorld;

// The channel connects asynchronously. Results go through the promise, so one that is ready before
// the sink arrives waits for it and is not lost.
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

// Resolves once the page has laid itself out at the wanted CSS size and zoom
// and two animation frames have passed at it, so that its own resize handlers
// have run. With a scroll, the page is scrolled there, an empty element below
// the viewport's end making room for it at the document's foot. With a mark,
// the mark then goes into the bottom right corner: the first frame that shows
// it is one drawn at this size and place. A newer size, or the caller giving
// up, ends the wait for an older one.
const char *settleScript = R"JS(
new Promise(function(r){
  var w = %1, h = %2, ratio = %3, mark = %4, token = %5, scroll = %6;
  window.__qelSettling = token;
  function live(){ return window.__qelSettling === token; }
  function ready(){
    return Math.abs(window.innerWidth - w) <= 1 && Math.abs(window.innerHeight - h) <= 1 &&
           Math.abs(window.devicePixelRatio - ratio) <= ratio * 0.01;
  }
  function settled(){
    if (!live()) return;
    if (!ready()) return requestAnimationFrame(wait);
    if (scroll){
      if (!window.__qelScrollFrom) window.__qelScrollFrom = {x: window.scrollX, y: window.scrollY};
      var room = document.querySelector('qel-capture-room') || document.createElement('qel-capture-room');
      room.setAttribute('style', 'all:initial !important;display:block !important;position:absolute !important;' +
        'left:0 !important;top:' + (scroll.y + h) + 'px !important;width:1px !important;height:1px !important;' +
        'visibility:hidden !important');
      document.documentElement.appendChild(room);
      window.scrollTo({left: scroll.x, top: scroll.y, behavior: 'instant'});
    }
    if (mark){
      var m = document.createElement('qel-capture-mark');
      m.setAttribute('style', 'all:initial !important;display:block !important;position:fixed !important;' +
        'right:0 !important;bottom:0 !important;width:' + mark.size + 'px !important;height:' + mark.size +
        'px !important;background:' + mark.colour + ' !important;z-index:2147483647 !important;' +
        'pointer-events:none !important');
      document.documentElement.appendChild(m);
    }
    r({w: window.innerWidth, h: window.innerHeight, x: window.scrollX, y: window.scrollY});
  }
  function wait(){
    if (!live()) return;
    if (!ready()) return requestAnimationFrame(wait);
    requestAnimationFrame(function(){ requestAnimationFrame(settled); });
  }
  wait();
})
)JS";

// The token is compared first, so giving up on an old wait does not end a newer one.
const char *stopSettlingScript = "if (window.__qelSettling === %1) window.__qelSettling = 0;";

// Removes whatever marks are there, so it may also run when none was placed.
const char *unmarkScript =
    "document.querySelectorAll('qel-capture-mark').forEach(function(m){ m.remove(); })";

// After a capture in strips: the room made for their scrolls goes, and the page is where it was.
const char *leaveStripsScript = R"JS(
(function(){
  document.querySelectorAll('qel-capture-room').forEach(function(m){ m.remove(); });
  var from = window.__qelScrollFrom;
  delete window.__qelScrollFrom;
  if (from) window.scrollTo({left: from.x, top: from.y, behavior: 'instant'});
})()
)JS";

// The content size is the largest of the scroll sizes of root and body and the root's client size;
// a document without a body counts 0 for it. The css entries repeat the plain ones, since the
// numbers are CSS pixels already.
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

// A QJsonDocument holds an object or an array but no bare value, so the value goes into an array
// and the brackets are cut off: ["a"] becomes "a". Quotes and line breaks come out escaped, ready
// to stand in a script.
QString jsLiteral(const QJsonValue &value)
{
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString protocolError(int code, const QString &message)
{
    return jsonText({{QStringLiteral("code"), code}, {QStringLiteral("message"), message}});
}

// Plain text, because a cancelled frame wait hands it on and the capture wraps it as a protocol
// error itself; contextDestroyed() is the wrapped form.
const QString contextDestroyedMessage = QStringLiteral("Execution context was destroyed.");

QString contextDestroyed() { return protocolError(-32000, contextDestroyedMessage); }

QString invalidParams(const QString &what) { return protocolError(-32602, QStringLiteral("Invalid parameters: ") + what); }

// The evaluation script adds this key in its failure branch alone, so its presence tells a thrown
// error or rejected promise from a value.
bool threw(const QJsonObject &result) { return result.contains(QStringLiteral("exceptionDetails")); }

// 1500 ms reads as "1.5".
QString secondsText(std::chrono::milliseconds span)
{
    return QString::number(std::chrono::duration<double>(span).count());
}

// The view grows over the whole clip and is drawn whole before the clip is cut out of
// it: a few metres of paper at most, beyond which the drawing alone takes gigabytes.
constexpr double longestCaptureCss = 20000;

// Wide enough that its inner pixels are its own at any zoom.
int markSize(double zoom) { return int(std::ceil(6 / zoom)); }

// A colour of its own for every capture: a frame left over from an earlier
// capture carries that capture's mark, never this one's.
QColor markColour(int capture)
{
    // The multiplication spreads neighbouring capture numbers over the whole range, and each
    // channel falls between 32 and 223. Capture 1 gives 0x9e3779b1, hence red 32 + 158 = 190,
    // green 32 + 55 = 87 and blue 32 + 121 = 153.
    const quint32 h = quint32(capture) * 2654435761u;
    return QColor(32 + int((h >> 24) % 192), 32 + int((h >> 16 & 0xff) % 192), 32 + int((h >> 8 & 0xff) % 192));
}

// A clip's size in device pixels.
QSize clipPixels(const QRectF &clip, double scale)
{
    // At least one pixel each way, so a sliver of a clip still gives an image.
    return {qMax(1, qRound(clip.width() * scale)), qMax(1, qRound(clip.height() * scale))};
}

// Where the clip's top left corner lies in a frame of the page scrolled as the viewport says.
QPoint clipOrigin(const QJsonObject &viewport, const QPointF &clipTopLeft, double scale)
{
    // The viewport is what the settle script resolved with. A clip starting at y 300 on a page
    // scrolled to 100, at scale 2, begins at row (300 - 100) * 2 = 400 of the frame.
    const double scrollX = viewport.value(QStringLiteral("x")).toDouble();
    const double scrollY = viewport.value(QStringLiteral("y")).toDouble();
    return {qRound((clipTopLeft.x() - scrollX) * scale), qRound((clipTopLeft.y() - scrollY) * scale)};
}

QString pngText(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Base64, as the protocol carries binary data in its "data" field.
    return QString::fromLatin1(png.toBase64());
}

QString clipPng(const QImage &frame, const QJsonObject &viewport, const QRectF &clip, double scale)
{
    return pngText(frame.copy(QRect(clipOrigin(viewport, clip.topLeft(), scale), clipPixels(clip, scale))));
}

}

// The sink and the channel are children of the bridge and go with it. The size given here is both
// the current one and the one that clearing the override returns to.
DevToolsBridge::DevToolsBridge(QWebEngineView *view, QWebEnginePage *page, QSize baseSize, QObject *parent)
    : QObject(parent), view_(view), page_(page), baseSize_(baseSize), cssSize_(baseSize),
      sink_(new EvalSink(this)), channel_(new QWebChannel(this))
{
    // The name is the one the bootstrap script looks up in the channel's objects.
    channel_->registerObject(QStringLiteral("sink"), sink_);
    // The transport exists in the world named here and no other, so it must be the world the
    // scripts run in.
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
    // The channel library comes first in the same source, because the bootstrap uses its
    // QWebChannel class at once.
    script.setSourceCode(QString::fromUtf8(library.readAll()) + QString::fromLatin1(bootstrapScript));
    // It runs as a document is created, so the bridge must exist before the page is loaded; each
    // new document then gets a fresh channel.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(worldId);
    script.setRunsOnSubFrames(false);
    page_->scripts().insert(script);
}

void DevToolsBridge::DocumentReplaced()
{
    // The table is emptied before the callbacks run: one of them may start a new evaluation, which
    // must neither disturb this loop nor be failed along with the old ones.
    const auto open = std::exchange(open_, {});
    for (const Evaluated &done : open)
        done(std::nullopt);
    // A capture waiting for its frame has no entry in open_, so it is ended separately.
    if (frameWait_)
        frameWait_->Cancel(contextDestroyedMessage);
}

// Gives the id under which the callback waits, so that a caller can withdraw it. There is no
// deadline here: without one of its own, a promise that stays pending keeps the callback until the
// document is replaced.
int DevToolsBridge::Evaluate(const QString &expression, bool awaitPromise, Evaluated done)
{
    const int id = ++nextId_;
    open_.insert(id, std::move(done));
    // The id is filled in first and the other two together. A single call with two values does not
    // search the inserted text again, so an expression that itself contains %1 or %3 stays intact.
    // The script's direct return value is ignored, as it could not wait for a promise.
    page_->runJavaScript(QString::fromLatin1(evaluateScript)
                             .arg(id)
                             .arg(jsLiteral(expression), awaitPromise ? QStringLiteral("true") : QStringLiteral("false")),
                         worldId);
    return id;
}

// Awaits the expression's promise and hands on its value; an evaluation still
// open at the deadline is dropped and fails with the given error.
void DevToolsBridge::EvaluateBy(const QString &expression, QDeadlineTimer deadline, const QString &lateError,
                                Settled done)
{
    // Answer and timer race, and done runs for the winner alone: an answer stops the timer, while
    // a timeout takes the id out of open_ so that OnSettled ignores a late answer.
    auto *late = new QTimer(this);
    late->setSingleShot(true);
    const int id = Evaluate(expression, true, [late, done](std::optional<QJsonObject> result) {
        late->stop();
        late->deleteLater();
        if (!result)
            return done(contextDestroyed(), {});
        if (threw(*result))
            return done(jsonText(result->value(QStringLiteral("exceptionDetails")).toObject()), {});
        // An empty error text means success. A value that is not an object arrives as an empty
        // one.
        done(QString(), result->value(QStringLiteral("result")).toObject().value(QStringLiteral("value")).toObject());
    });
    connect(late, &QTimer::timeout, this, [this, id, late, lateError, done] {
        late->deleteLater();
        // Nothing is removed if the evaluation has already ended, and then done has had its call.
        if (open_.remove(id))
            done(lateError, {});
    });
    // A deadline already past still goes through the event loop, as a timer of 0, so the failure
    // never arrives before this function returns.
    late->start(std::max<qint64>(0, deadline.remainingTime()));
}

void DevToolsBridge::OnSettled(int id, const QString &json)
{
    // An id without an entry belongs to an evaluation that timed out or whose document was
    // replaced.
    const auto found = open_.find(id);
    if (found == open_.end())
        return;
    const Evaluated done = found.value();
    // Taken out before the call: the callback may start another evaluation, and inserting it could
    // invalidate the iterator.
    open_.erase(found);
    done(QJsonDocument::fromJson(json.toUtf8()).object());
}

// Parameters are checked before anything on the page changes, and a refusal calls done at once,
// before Call returns. Successful answers come later.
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
                     // A script that threw still counts as an answered call, with exceptionDetails
                     // inside the result, as in the protocol. EvaluateValue treats the same case
                     // as a failure.
                     done(true, jsonText(*result));
                 });
    } else if (method == QLatin1String("Emulation.setEmulatedMedia")) {
        // A missing media reads as the empty text, which puts the original media back.
        SetEmulatedMedia(params.value(QStringLiteral("media")).toString(), done);
    } else if (method == QLatin1String("Emulation.setDeviceMetricsOverride")) {
        // Missing or non-integer values become -1 and are refused together with negative ones.
        const int width = params.value(QStringLiteral("width")).toInt(-1);
        const int height = params.value(QStringLiteral("height")).toInt(-1);
        if (width < 0 || height < 0)
            return done(false, invalidParams(QStringLiteral("width and height")));
        // As in the protocol, 0 leaves that side as it is without the override.
        SetMetrics(QSize(width > 0 ? width : baseSize_.width(), height > 0 ? height : baseSize_.height()), done);
    } else if (method == QLatin1String("Emulation.clearDeviceMetricsOverride")) {
        SetMetrics(baseSize_, done);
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

// For the bridge's own scripts: the object the script returns becomes the whole answer, without
// the type wrapper, and a thrown error fails the call.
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
    // Each run first restores the media lists it saved, so asking for print twice does not swap
    // twice, and "screen" does no more than restore. For print, "print and (min-width: 5cm)"
    // becomes "all and (min-width: 5cm)" and "only screen" becomes "only print". Sheets whose
    // rules the page may not read are left as they are.
    Evaluate(QString::fromLatin1(mediaScript).arg(jsLiteral(media)), false, [done](std::optional<QJsonObject> result) {
        if (!result)
            return done(false, contextDestroyed());
        if (threw(*result))
            return done(false, jsonText(result->value(QStringLiteral("exceptionDetails")).toObject()));
        done(true, QStringLiteral("{}"));
    });
}

void DevToolsBridge::SetMetrics(QSize cssSize, Done done)
{
    // Noted before the page has followed, as this is the size a capture uses and returns to; it
    // stays noted even if the page is late.
    cssSize_ = cssSize;
    ResizeTo(cssSize_, 1, QDeadlineTimer(frameDeadline_), std::nullopt,
             [done](const QString &error, const QJsonObject &) {
                 error.isEmpty() ? done(true, QStringLiteral("{}")) : done(false, error);
             });
}

// Gives the page a size in CSS pixels at a zoom and calls done once the page reports both, with
// its size and scroll position. The view must grow with the zoom to keep the CSS size: 800 x 600
// at zoom 2 needs a view of 1600 x 1200. Without a mark or scroll the script gets null and skips
// that step.
void DevToolsBridge::ResizeTo(QSize cssSize, double zoom, QDeadlineTimer deadline, std::optional<QColor> mark,
                              Settled done, std::optional<QPointF> scroll)
{
    page_->setZoomFactor(zoom);
    view_->resize(qMax(1, qRound(cssSize.width() * zoom)), qMax(1, qRound(cssSize.height() * zoom)));
    const QJsonValue markValue = mark ? QJsonValue(QJsonObject{{QStringLiteral("size"), markSize(zoom)},
                                                               {QStringLiteral("colour"), mark->name()}})
                                      : QJsonValue();
    const QJsonValue scrollValue =
        scroll ? QJsonValue(QJsonObject{{QStringLiteral("x"), scroll->x()}, {QStringLiteral("y"), scroll->y()}})
               : QJsonValue();
    const QString late = protocolError(-32000, QStringLiteral("the page did not take the size %1x%2 at zoom %3 within %4 s")
                                                   .arg(cssSize.width())
                                                   .arg(cssSize.height())
                                                   .arg(zoom)
                                                   .arg(secondsText(frameDeadline_)));
    // A new token makes a settle script still waiting from an earlier call stop without resolving;
    // that earlier call then ends at its own deadline.
    const int token = ++settles_;
    // The ratio expected is zoom times the screen's own: zoom 2 on a screen at 1.5 gives 3, and
    // the script accepts 1 percent either way. The placeholders can be filled one after another
    // because no value put in contains a percent sign.
    EvaluateBy(QString::fromLatin1(settleScript)
                   .arg(cssSize.width())
                   .arg(cssSize.height())
                   .arg(zoom * view_->devicePixelRatioF())
                   .arg(jsLiteral(markValue))
                   .arg(token)
                   .arg(jsLiteral(scrollValue)),
               deadline, late, [this, token, done](const QString &error, const QJsonObject &viewport) {
                   // Without this the script would go on asking for animation frames, and could
                   // place its mark once the size happened to fit.
                   if (!error.isEmpty())
                       page_->runJavaScript(QString::fromLatin1(stopSettlingScript).arg(token), worldId);
                   done(error, viewport);
               });
}

void DevToolsBridge::CaptureScreenshot(const QJsonObject &params, Done done)
{
    const QString format = params.value(QStringLiteral("format")).toString(QStringLiteral("png"));
    if (format != QLatin1String("png"))
        return done(false, invalidParams(QStringLiteral("format")));
    const QJsonObject clipObject = params.value(QStringLiteral("clip")).toObject();
    // Without a clip the capture covers the current size from the page's top left corner.
    const QRectF clip(clipObject.value(QStringLiteral("x")).toDouble(), clipObject.value(QStringLiteral("y")).toDouble(),
                      clipObject.value(QStringLiteral("width")).toDouble(cssSize_.width()),
                      clipObject.value(QStringLiteral("height")).toDouble(cssSize_.height()));
    const double scale = clipObject.value(QStringLiteral("scale")).toDouble(1);
    // The scale is used as the page's zoom factor, for which Qt WebEngine takes 0.25 to 5.
    if (clip.width() <= 0 || clip.height() <= 0 || scale < 0.25 || scale > 5 || clip.right() > longestCaptureCss ||
        clip.bottom() > longestCaptureCss)
        return done(false, invalidParams(QStringLiteral("clip")));

    // Kept from before the view grows; both the success and the failure path go back to it.
    const QSize restore = cssSize_;
    // One deadline for the whole capture: resizing, waiting for the frame, further strips and
    // putting the size back all draw on it.
    const QDeadlineTimer deadline(frameDeadline_);
    const QSize cssSize = CaptureSize(clip, scale, params.value(QStringLiteral("captureBeyondViewport")).toBool());
    // Measured in device pixels: 5000 CSS pixels at scale 2 count as 10000.
    if (cssSize.height() * scale > tallestFramePx) {
        // The state is shared because the steps run in later callbacks, after this function has
        // returned.
        auto strips = std::make_shared<Strips>(Strips{clip, scale, cssSize.width(), QImage(), 0, restore, deadline, done});
        strips->picture = QImage(clipPixels(clip, scale), QImage::Format_ARGB32);
        return CaptureStrip(strips);
    }
    const QColor mark = markColour(++captures_);
    // The mark is placed only after the page has settled, so a frame that shows it was drawn at
    // the new size. The viewport handed on holds the real scroll position, from which the clip's
    // place in the frame follows.
    ResizeTo(cssSize, scale, deadline, mark, [=, this](const QString &error, const QJsonObject &viewport) {
        if (!error.isEmpty())
            return FailCapture(error, restore, done);
        AwaitMarkedFrame(mark, deadline, [=, this](const QString &error, const QImage &frame) {
            // The frame wait reports plain text, which is wrapped here; ResizeTo's error is
            // already a protocol error and goes on unchanged.
            if (!error.isEmpty())
                return FailCapture(protocolError(-32000, error), restore, done);
            FinishCapture(clipPng(frame, viewport, clip, scale), restore, deadline, done);
        });
    });
}

// One strip of a tall capture after the other: the view takes the strip's height and
// the page scrolls to it, with the mark's height more below so the mark covers none of it.
void DevToolsBridge::CaptureStrip(std::shared_ptr<Strips> strips)
{
    // Rows are device pixels of the finished picture, and the last strip takes what is left: with
    // a limit of 4000, a picture of 10000 rows would take 4000, 4000 and 2000.
    const int rows = std::min(tallestFramePx, strips->picture.height() - strips->row);
    // Rows turn back into CSS pixels for the scroll: row 4000 at scale 2 lies 2000 below the
    // clip's top.
    const QPointF topLeft(strips->clip.x(), strips->clip.y() + strips->row / strips->scale);
    // At scale 2 the mark is 3 CSS pixels, so the strip gets 4 more below its own rows.
    const int markRows = markSize(strips->scale) + 1;
    const QSize cssSize(strips->cssWidth, int(std::ceil(rows / strips->scale)) + markRows);
    // Each strip has its own colour, so a frame still showing the strip before is not taken for
    // this one.
    const QColor mark = markColour(++captures_);
    const auto failed = [this, strips](const QString &error) { FailCapture(error, strips->restore, strips->done); };
    ResizeTo(cssSize, strips->scale, strips->deadline, mark, [=, this](const QString &error, const QJsonObject &viewport) {
        if (!error.isEmpty())
            return failed(error);
        AwaitMarkedFrame(mark, strips->deadline, [=, this](const QString &error, const QImage &frame) {
            if (!error.isEmpty())
                return failed(protocolError(-32000, error));
            // Taken from the scroll the page reports, not the one asked for, so a rounded scroll
            // position still finds the right rows.
            const QRect area(clipOrigin(viewport, topLeft, strips->scale), QSize(strips->picture.width(), rows));
            QPainter painter(&strips->picture);
            // The picture's pixels start out undefined, so the strip must replace them, alpha
            // included, and not blend with them.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(QPoint(0, strips->row), frame, area);
            painter.end();
            strips->row += rows;
            // Before the next strip, or its frame would carry this strip's mark as well.
            Unmark();
            if (strips->row < strips->picture.height())
                return CaptureStrip(strips);
            // Once, after the last strip: the first strip noted where the page was scrolled, and
            // the later ones left that note alone.
            page_->runJavaScript(QString::fromLatin1(leaveStripsScript), worldId);
            FinishCapture(pngText(strips->picture), strips->restore, strips->deadline, strips->done);
        });
    }, QPointF(0, topLeft.y()));
}

// Beyond the viewport means: grow the view over the clip for the length of
// the capture. The mark needs the bottom right corner: a clip that reaches
// it gets the mark's height more below it.
QSize DevToolsBridge::CaptureSize(const QRectF &clip, double scale, bool beyondViewport) const
{
    // Example at scale 1, mark 6: from 800 x 600, a clip of 800 x 2000 beyond the viewport gives
    // 800 x 2000. The clip reaches into the last 6 pixels both ways, so the height becomes 2006. A
    // clip that stays clear of the corner on either axis leaves the size alone.
    QSize size = cssSize_;
    if (beyondViewport)
        size = size.expandedTo(QSize(int(std::ceil(clip.right())), int(std::ceil(clip.bottom()))));
    const int mark = markSize(scale);
    if (clip.right() > size.width() - mark && clip.bottom() > size.height() - mark)
        size.setHeight(int(std::ceil(clip.bottom())) + mark);
    return size;
}

void DevToolsBridge::AwaitMarkedFrame(QColor mark, QDeadlineTimer deadline,
                                      std::function<void(const QString &, const QImage &)> done)
{
    const QString late = QStringLiteral("the view drew no frame of the page at %1x%2 within %3 s")
                             .arg(view_->width())
                             .arg(view_->height())
                             .arg(secondsText(frameDeadline_));
    auto *wait = new FrameWait(view_, mark, deadline, late, std::move(done), this);
    // Noted before the wait starts, so that DocumentReplaced can cancel it from its first moment.
    frameWait_ = wait;
    wait->Start();
}

// The capture has its image whatever becomes of the size put back after it.
void DevToolsBridge::FinishCapture(const QString &png, QSize restore, QDeadlineTimer deadline, Done done)
{
    Unmark();
    // The answer waits until the page has settled at its old size, or failed to, so that the next
    // command does not meet the enlarged view.
    ResizeTo(restore, 1, deadline, std::nullopt, [done, png](const QString &, const QJsonObject &) {
        done(true, jsonText({{QStringLiteral("data"), png}}));
    });
}

// The size is put back at once, without waiting for the page to follow.
void DevToolsBridge::FailCapture(const QString &error, QSize restore, Done done)
{
    Unmark();
    // The failure may have come in the middle of the strips; after a capture in one frame the
    // script finds nothing to undo.
    page_->runJavaScript(QString::fromLatin1(leaveStripsScript), worldId);
    page_->setZoomFactor(1);
    view_->resize(restore);
    done(false, error);
}

void DevToolsBridge::Unmark() { page_->runJavaScript(QString::fromLatin1(unmarkScript), worldId); }

void DevToolsBridge::PrintToPdf(const QJsonObject &params, Done done)
{
    // A missing or non-numeric value takes the fallback; lengths are in inches throughout.
    const auto inches = [&](const char *key, double fallback) {
        return params.value(QLatin1String(key)).toDouble(fallback);
    };
    // An exact match keeps the size asked for; a looser one could swap it for a standard size
    // close by.
    const QPageSize size(QSizeF(inches("paperWidth", 8.5), inches("paperHeight", 11)), QPageSize::Inch, QString(),
                         QPageSize::ExactMatch);
    const QMarginsF margins(inches("marginLeft", 0.4), inches("marginTop", 0.4), inches("marginRight", 0.4),
                            inches("marginBottom", 0.4));
    const QPageLayout layout(size,
                             params.value(QStringLiteral("landscape")).toBool() ? QPageLayout::Landscape
                                                                                : QPageLayout::Portrait,
                             margins, QPageLayout::Inch);
    // Catches sizes that make no page, such as a width of 0, before any setting is changed.
    if (!size.isValid() || !layout.isValid())
        return done(false, invalidParams(QStringLiteral("paper size")));
    // This setting belongs to the page and not to one print, so the callback sets it to true again
    // afterwards.
    page_->settings()->setAttribute(QWebEngineSettings::PrintElementBackgrounds,
                                    params.value(QStringLiteral("printBackground")).toBool());
    // Printing ends later, and the page may be gone by then; done is still called.
    QPointer<QWebEnginePage> page(page_);
    page_->printToPdf(
        [done, page](const QByteArray &pdf) {
            if (page)
                page->settings()->setAttribute(QWebEngineSettings::PrintElementBackgrounds, true);
            // Qt reports a failed print as empty data, without a reason.
            if (pdf.isEmpty())
                return done(false, protocolError(-32000, QStringLiteral("Printing failed")));
            done(true, jsonText({{QStringLiteral("data"), QString::fromLatin1(pdf.toBase64())}}));
        },
        layout);
}
