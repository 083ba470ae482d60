/*
 * Drives a browser page through loading, measuring, capturing and printing, and turns failed
 * answers into exceptions. The public calls queue their work through _serial, so a job may change
 * shared page state, such as the emulated media, without another job seeing it halfway. Scripts
 * pass from _eval through _cdp and _call down to _send. Measuring, capturing and printing act on
 * the page that load put there last, so load has to come first. Jobs that emulate media or screen
 * size restore it before they end, also after a failure.
 */
#include "print/PrintEngine.h"

#include "print/EscPosJob.h"
#include "print/PrintUnanswered.h"
#include "print/Printers.h"
#include "print/WinSpool.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// fitScript sets an inline zoom on the body for the view; the !important rule beats that inline
// value in print, so paper output is not shrunk. Images with an empty source turn invisible but
// keep their space.
const QString fitStyle = QStringLiteral(
    "<style>@media print{body{zoom:1 !important}} img.el[src=\"\"]{visibility:hidden}</style>");

// The print host runs none of a document's own scripts: the fit of the first page into
// the view runs in the host's script world, once the page is there and at every resize.
const QString fitScript = QStringLiteral(
    "(function(){function f(){var p=document.querySelector('.page');if(!p)return;"
    "document.body.style.zoom=1;var w=p.offsetWidth+24;"
    "var ow=document.documentElement.clientWidth||window.innerWidth;var s=Math.min(1,ow/w);"
    "document.body.style.zoom=s;}f();window.addEventListener('resize',f);return 1;})()");

// Reading offsetHeight forces a layout, so fonts the text needs start loading before
// document.fonts.ready is awaited. A picture that fails to load resolves its promise as well, so
// it cannot hold up the job.
const QString readyScript = QStringLiteral(
    "(document.body?document.body.offsetHeight:0,Promise.all([document.fonts.ready].concat("
    "Array.from(document.images).map(function(i){return i.complete?0:new Promise(function(r)"
    "{i.onload=i.onerror=r;});}))).then(function(){return 1;}))");

// Answers null when the document has no .page element, which sends _measure to its PDF fallback.
const QString pageBoxScript = QStringLiteral(
    "(function(){var p=document.querySelector('.page');if(!p)return null;"
    "var r=p.getBoundingClientRect();return {w:r.width,h:r.height};})()");

// The resize event runs the handler that fitScript installed; waiting for two animation frames
// lets the new zoom be laid out before anything is measured.
const QString refitScript = QStringLiteral(
    "new Promise(function(r){window.dispatchEvent(new Event('resize'));"
    "requestAnimationFrame(function(){requestAnimationFrame(function(){r(1);});});})");

// Elements without height are skipped, and adding scrollY turns the bottom edge from a view
// position into a page position.
const QString lowestBottomScript = QStringLiteral(
    "(function(){var b=0;document.querySelectorAll('body *').forEach(function(e){"
    "var r=e.getBoundingClientRect();if(r.height>0&&r.bottom>b)b=r.bottom;});"
    "return b+window.scrollY;})()");

// The style element is found again by its id, so a later print replaces the rule instead of
// stacking a second one.
const QString pageRuleScript = QStringLiteral(
    "(function(c){var st=document.getElementById('__odpage');if(!st){st=document.createElement('style');"
    "st.id='__odpage';document.head.appendChild(st);}st.textContent=c;return 1;})(%1)");

// CSS fixes 96 pixels to the inch, so 80 mm is about 302 px.
constexpr double mmPerCssPx = 25.4 / 96;
// PDF lengths are in points, 72 to the inch.
constexpr double mmPerPt = 25.4 / 72;
// A roll printed at its exact height spills a sliver onto a second, blank page.
constexpr double rollSlackMm = 2;
// No document is printed longer; a capture of one would take gigabytes before it failed.
constexpr double longestCaptureMm = 5000;

// The limit lies near 18898 px: 20000 px come to about 5292 mm, so the job fails with "5.3 m"
// before any picture is asked for.
void checkCaptureLength(double cssPx)
{
    const double mm = cssPx * mmPerCssPx;
    if (mm > longestCaptureMm)
        throw PrintError(u"capture"_s, u"the document is %1 m long; a capture may be at most %2 m"_s
                                           .arg(QString::number(mm / 1000, 'f', 1), QString::number(longestCaptureMm / 1000)));
}

QString jsonText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// QJsonDocument holds an array or an object, not a bare string, so the text is wrapped in an array
// and the two brackets are cut off. What remains is a quoted and escaped literal that can be put
// straight into a script.
QString jsonString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}


QJsonObject mediaParams(const QString &media) { return {{u"media"_s, media}}; }

// preferCSSPageSize makes the PDF pages follow the document's own @page size, which is what
// sheetFromPdf then reads back.
QJsonObject pdfParams()
{
    return {{u"printBackground"_s, true}, {u"preferCSSPageSize"_s, true}, {u"displayHeaderFooter"_s, false},
            {u"marginTop"_s, 0},          {u"marginBottom"_s, 0},         {u"marginLeft"_s, 0},
            {u"marginRight"_s, 0}};
}

QJsonObject metricsParams(int width, int height)
{
    return {{u"width"_s, width}, {u"height"_s, height}, {u"deviceScaleFactor"_s, 1}, {u"mobile"_s, false}};
}

// The clip is in CSS pixels and the scale multiplies it: 300 px at scale 2 give a picture 600
// pixels wide. captureBeyondViewport lets the clip reach past the visible part of the page.
QJsonObject clipParams(double x, double y, double width, double height, double scale)
{
    const QJsonObject clip{{u"x"_s, x}, {u"y"_s, y}, {u"width"_s, width}, {u"height"_s, height}, {u"scale"_s, scale}};
    return {{u"format"_s, u"png"_s}, {u"captureBeyondViewport"_s, true}, {u"fromSurface"_s, true}, {u"clip"_s, clip}};
}

// The shorter side always goes out as the width, and the flag carries the direction: a 297 by 210
// mm sheet becomes 8.27 by 11.69 inches with landscape true. A square sheet counts as portrait.
QVariantMap printArguments(const QString &printer, const Sheet &sheet)
{
    return {{u"printer"_s, printer},
            {u"widthIn"_s, std::min(sheet.width, sheet.height) / 25.4},
            {u"heightIn"_s, std::max(sheet.width, sheet.height) / 25.4},
            {u"landscape"_s, sheet.width > sheet.height}};
}

}

// The first tail is finished at once, since no job stands before the first one and it would
// otherwise wait for a signal that never comes.
PrintEngine::PrintEngine() : channel_(QString::fromLatin1(channelName)), tail_(std::make_shared<JobTail>())
{
    tail_->finish();
}

// The style goes in at the end of the head, after the document's own head styles. A document
// without a closing head tag is returned unchanged.
QString PrintEngine::prepare(const QString &html)
{
    QString out = html;
    const qsizetype headEnd = out.indexOf(QLatin1String("</head>"), 0, Qt::CaseInsensitive);
    if (headEnd >= 0)
        out.insert(headEnd, fitStyle);
    return out;
}

// Reads the first MediaBox written in plain text with its origin at 0 0. Latin-1 maps each byte to
// one character, so the binary parts of the PDF cannot upset the search. A page of 595.28 points
// comes out as 210 mm.
Sheet PrintEngine::sheetFromPdf(const QByteArray &bytes)
{
    static const QRegularExpression mediaBox(
        u"/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]"_s);
    const QRegularExpressionMatch match = mediaBox.match(QString::fromLatin1(bytes));
    if (!match.hasMatch())
        throw PrintError(u"pdf"_s, u"no MediaBox"_s);
    return Sheet{match.captured(1).toDouble() * mmPerPt, match.captured(2).toDouble() * mmPerPt};
}

// Error answers stay in the result here, because printJob has to tell a timeout from a refusal;
// other callers go through _call, which throws.
QCoro::Task<MethodResult> PrintEngine::_send(QString method, QVariantMap arguments,
                                             std::chrono::milliseconds deadline)
{
    co_return co_await channel_.invokeMethod(method, arguments, deadline);
}

QCoro::Task<QVariant> PrintEngine::_call(QString method, QVariantMap arguments)
{
    const MethodResult result = co_await _send(method, arguments, callDeadline_);
    if (result.isError())
        throw PrintError(result.code, result.message);
    // Neither error nor success means the host has no handler for this method.
    if (!result.isSuccess())
        throw PrintError(u"not_implemented"_s,
                         u"the print host does not answer \"%1\""_s.arg(method));
    co_return result.value;
}

QCoro::Task<QJsonObject> PrintEngine::_cdp(QString method, QJsonObject params)
{
    QVariantMap arguments;
    arguments.insert(u"method"_s, method);
    arguments.insert(u"params"_s, jsonText(params));
    const QVariant reply = co_await _call(u"cdp"_s, arguments);
    // A null reply counts as an empty object; text that is not a JSON object fails the call.
    const QString text = reply.isNull() ? QString::fromLatin1("{}") : reply.toString();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw PrintError(u"cdp_reply"_s, u"%1 gave no JSON object"_s.arg(method));
    co_return doc.object();
}

// With awaitPromise the reply comes only after a promise returned by the script has settled, which
// readyScript and refitScript rely on. returnByValue brings the result as plain JSON instead of a
// handle to a browser object.
QCoro::Task<QVariant> PrintEngine::_eval(QString script)
{
    QJsonObject params;
    params.insert(u"expression"_s, script);
    params.insert(u"awaitPromise"_s, true);
    params.insert(u"returnByValue"_s, true);
    const QJsonObject result = co_await _cdp(u"Runtime.evaluate"_s, params);
    // A script that throws still gets a successful protocol reply; the exception shows only in
    // this field.
    const QJsonValue details = result.value(u"exceptionDetails"_s);
    if (!details.isUndefined() && !details.isNull()) {
        const QString text = details.isObject() ? jsonText(details.toObject()) : details.toVariant().toString();
        throw PrintError(u"script"_s, u"script: "_s + text);
    }
    co_return result.value(u"result"_s).toObject().value(u"value"_s).toVariant();
}

QCoro::Task<QByteArray> PrintEngine::_pdf()
{
    const QJsonObject result = co_await _cdp(u"Page.printToPDF"_s, pdfParams());
    co_return QByteArray::fromBase64(result.value(u"data"_s).toString().toLatin1());
}

// Measures the .page box under print media, as screen styles could give it another size. Without
// such a box it prints to PDF and takes the sheet from there.
QCoro::Task<Sheet> PrintEngine::_measure()
{
    const QString media = u"Emulation.setEmulatedMedia"_s;
    co_await _cdp(media, mediaParams(u"print"_s));
    std::optional<Sheet> fromPage;
    // C++ forbids co_await inside a catch handler, so the exception is kept and thrown again after
    // the clean-up.
    std::exception_ptr failure;
    try {
        const QVariant box = co_await _eval(pageBoxScript);
        if (box.typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = box.toMap();
            fromPage = Sheet{map.value(u"w"_s).toDouble() * mmPerCssPx,
                             map.value(u"h"_s).toDouble() * mmPerCssPx};
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The emulated media must not outlive the job, whatever failed.
    const bool failed = failure != nullptr;
    co_await _undo(media, mediaParams(QString()), failed);
    if (failure)
        std::rethrow_exception(failure);
    if (fromPage)
        co_return *fromPage;
    // The emulation is already reset here, which does no harm, as printing to PDF uses the print
    // styles by itself.
    co_return sheetFromPdf(co_await _pdf());
}

QCoro::Task<> PrintEngine::load(QString html)
{
    // The lambda holds its own copy of the text and loadJob takes it by value, so nothing points
    // at the caller's string while the job waits its turn. The engine itself must outlive the job.
    return _serial<void>([this, html] { return loadJob(html); });
}

QCoro::Task<> PrintEngine::loadJob(QString html)
{
    QVariantMap arguments;
    arguments.insert(u"html"_s, prepare(html));
    co_await _call(u"load"_s, arguments);
    co_await _eval(fitScript);
    // Comes last, so load ends only when fonts and pictures have settled and a following measure
    // sees final sizes.
    co_await _eval(readyScript);
}

QCoro::Task<Sheet> PrintEngine::measure()
{
    return _serial<Sheet>([this] { return _measure(); });
}

QCoro::Task<PreviewShot> PrintEngine::preview(double width, double scale)
{
    return _serial<PreviewShot>([this, width, scale] { return previewJob(width, scale); });
}

QCoro::Task<PreviewShot> PrintEngine::previewJob(double width, double scale)
{
    const Sheet sheet = co_await _measure();
    // The view is at most 48 px wider than the sheet, enough for the 24 px that fitScript adds to
    // the page. A 210 mm sheet is 794 px: a wide request gives an 842 px view and zoom 1, while a
    // request for 600 gives a zoom of about 600 / 818 = 0.73.
    co_await _cdp(u"Emulation.setDeviceMetricsOverride"_s,
                  metricsParams(qRound(std::min(width, sheet.width / mmPerCssPx + 48)),
                                qRound(sheet.height / mmPerCssPx)));
    std::exception_ptr failure;
    PreviewShot shot;
    try {
        shot = co_await captureFitted(scale);
    } catch (...) {
        failure = std::current_exception();
    }
    const bool failed = failure != nullptr;
    co_await _undo(u"Emulation.clearDeviceMetricsOverride"_s, QJsonObject(), failed);
    if (failure)
        std::rethrow_exception(failure);
    co_return shot;
}

// After a failed job a clean-up error is dropped, so that the caller gets the first cause.
QCoro::Task<> PrintEngine::_undo(QString method, QJsonObject params, bool jobFailed)
{
    try {
        co_await _cdp(method, params);
    } catch (...) {
        if (!jobFailed)
            throw;
    }
}

QCoro::Task<PreviewShot> PrintEngine::captureFitted(double scale)
{
    // The view size has just been overridden, so the page must be fitted again before its metrics
    // are read.
    co_await _eval(refitScript);
    const QJsonObject metrics = co_await _cdp(u"Page.getLayoutMetrics"_s);
    const QJsonObject content = metrics.value(u"cssContentSize"_s).toObject();
    const double contentWidth = content.value(u"width"_s).toDouble();
    const double contentHeight = content.value(u"height"_s).toDouble();
    const double bottom = (co_await _eval(lowestBottomScript)).toDouble();
    // Cuts blank space below the content: with the lowest element ending at 500 px in a 1123 px
    // page, the picture stops at 516. Content that reaches the full height keeps that height.
    const double clipHeight = bottom < contentHeight ? bottom + 16 : contentHeight;
    checkCaptureLength(clipHeight);
    const QJsonObject capture =
        co_await _cdp(u"Page.captureScreenshot"_s, clipParams(0, 0, contentWidth, clipHeight, scale));
    co_return PreviewShot{QByteArray::fromBase64(capture.value(u"data"_s).toString().toLatin1()),
                          contentWidth};
}

QCoro::Task<std::optional<QString>> PrintEngine::printSilent(QString printer)
{
    return _serial<std::optional<QString>>([this, printer] { return printJob(printer); });
}

QCoro::Task<std::optional<QString>> PrintEngine::printJob(QString printer)
{
    // Measuring first is needed even for plain sheets, as the host is told the paper size along
    // with the printer.
    const Sheet measured = co_await _measure();
    const Sheet sheet = measured.isRoll() ? Sheet{measured.width, measured.height + rollSlackMm} : measured;
    // The rule must be in the page before the print starts, so that the page box and the size sent
    // to the host agree.
    if (measured.isRoll())
        co_await pageRule(sheet);
    // With the default bounds this waits 30 + 150 = 180 seconds.
    const MethodResult result =
        co_await _send(u"print"_s, printArguments(printer, sheet), callDeadline_ + printRunBound_);
    // A timeout throws instead of returning a text, so that callers cannot mistake it for a print
    // that surely failed.
    if (result.isError() && result.code == QLatin1String(MethodChannel::timeoutCode))
        throw PrintUnanswered(result.code, result.message);
    if (result.isSuccess()) {
        const QString text = result.value.toString();
        // The host reports success as "ok"; any other text is the failure and goes back to the
        // caller.
        if (text == QLatin1String("ok"))
            co_return std::nullopt;
        co_return text;
    }
    if (result.isError())
        co_return result.message.isEmpty() ? result.code : result.message;
    co_return u"not_implemented"_s;
}

QCoro::Task<> PrintEngine::showDialog()
{
    return _serial<void>([this] { return dialogJob(); });
}

QCoro::Task<> PrintEngine::dialogJob()
{
    const Sheet sheet = co_await _measure();
    if (!sheet.isRoll()) {
        co_await _call(u"dialog"_s, QVariantMap());
        co_return;
    }
    // The roll's own page, which the dialog's print keeps whatever paper is chosen.
    const Sheet page{sheet.width, std::max(sheet.height + rollSlackMm, 1.42 * sheet.width)};
    co_await pageRule(page);
    QVariantMap size = printArguments(QString(), page);
    // The printer is picked in the dialog, so only the page size is passed.
    size.remove(u"printer"_s);
    co_await _call(u"dialog"_s, size);
}

// The page box a roll prints on, which the page's own rule would otherwise set; it stays in the page.
QCoro::Task<> PrintEngine::pageRule(Sheet page)
{
    // Two decimals keep the rule exact to a hundredth of a millimetre, and the zero margin gives
    // the whole roll width to the content.
    const QString rule = u"@page{size:%1mm %2mm;margin:0}"_s
                             .arg(QString::number(page.width, 'f', 2), QString::number(page.height, 'f', 2));
    co_await _eval(pageRuleScript.arg(jsonString(rule)));
}

namespace {

// Adds the footer block under the last page (never without a page) and
// answers the receipt's box in page coordinates once the fonts are ready.
const QString receiptBoxScript = QStringLiteral(
    "(function(footer,faces,family){var pages=document.querySelectorAll('.page');"
    "var first=pages.length?pages[0]:document.body;var last=pages.length?pages[pages.length-1]:document.body;"
    "var old=document.getElementById('__odft');if(old)old.remove();"
    "var r0=first.getBoundingClientRect();var end=last;"
    "if(footer&&pages.length){var st=document.getElementById('__odftfont');"
    "if(!st){st=document.createElement('style');st.id='__odftfont';document.head.appendChild(st);}"
    "st.textContent=faces;var fs=r0.width/19;var d=document.createElement('div');d.id='__odft';"
    "d.innerHTML=footer;d.setAttribute('style','box-sizing:border-box;width:'+r0.width+'px;margin:0;padding:'"
    "+(fs*0.6)+'px 8px '+(fs*0.6)+'px;text-align:center;white-space:pre-wrap;color:#000;background:#fff;font:'"
    "+fs+'px/1.5 '+family);last.parentNode.insertBefore(d,last.nextSibling);end=d;"
    "void document.body.offsetHeight;}"
    "return document.fonts.ready.then(function(){return {x:r0.left+window.scrollX,y:r0.top+window.scrollY,"
    "w:r0.width,h:end.getBoundingClientRect().bottom-r0.top};});})(%1,%2,%3)");

// Both elements are looked up by id and may be absent, so this also works when no footer was added
// or the capture failed early.
const QString footerCleanupScript = QStringLiteral(
    "(function(){var o=document.getElementById('__odft');if(o)o.remove();"
    "o=document.getElementById('__odftfont');if(o)o.remove();return 1;})()");

const QString receiptFontFamily = QStringLiteral("\"Segoe UI\",Tahoma,Arial,sans-serif");

// A capture without one pixel dark enough to print would come out as blank paper.
bool printsInk(const QImage &rgba)
{
    // Stops at the first dark pixel. The step of 4 bytes holds only for a 32-bit image, so the
    // caller converts to RGBA before asking.
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar *line = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x)
            if (EscPosJob::isBlack(line + qsizetype(x) * 4))
                return true;
    }
    return false;
}

}

QCoro::Task<ThermalShot> PrintEngine::captureThermal(int widthDots, QString footer)
{
    return _serial<ThermalShot>([this, widthDots, footer] { return thermalJob(widthDots, footer); });
}

QCoro::Task<ThermalShot> PrintEngine::thermalJob(int widthDots, QString footer)
{
    const QString media = u"Emulation.setEmulatedMedia"_s;
    co_await _cdp(media, mediaParams(u"print"_s));
    std::exception_ptr failure;
    ThermalShot shot;
    try {
        shot = co_await captureReceipt(widthDots, footer);
    } catch (...) {
        failure = std::current_exception();
    }
    // The footer and the print media must not outlive the job; a failing
    // clean-up must not hide the capture's own outcome.
    try {
        co_await _eval(footerCleanupScript);
    } catch (...) {
    }
    // A separate try block, so the media is reset even when removing the footer failed.
    try {
        co_await _cdp(media, mediaParams(QString()));
    } catch (...) {
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return shot;
}

QCoro::Task<ThermalShot> PrintEngine::captureReceipt(int widthDots, QString footer)
{
    // A footer of nothing but spaces counts as none, and the script then adds no block under the
    // receipt.
    const QString footerHtml = footer.trimmed().isEmpty() ? QString() : Printers::footerHtml(footer);
    // Passing all three values in one arg call fills the places in a single pass, so a "%2" typed
    // in the footer stays as text.
    const QVariantMap box =
        (co_await _eval(receiptBoxScript.arg(jsonString(footerHtml), jsonString(QString()), jsonString(receiptFontFamily))))
            .toMap();
    const double w = box.value(u"w"_s).toDouble(), h = box.value(u"h"_s).toDouble();
    // Written as a negated comparison so that NaN is refused too; a missing box reads as 0 and
    // ends here, before the division by w below.
    if (!(w >= 10) || !(h >= 10))
        throw PrintError(u"capture"_s, u"empty page"_s);
    checkCaptureLength(h);
    // The scale brings the box to the printer's width: 576 dots over 302 px is about 1.91.
    const QJsonObject capture = co_await _cdp(
        u"Page.captureScreenshot"_s,
        clipParams(box.value(u"x"_s).toDouble(), box.value(u"y"_s).toDouble(), w, h, widthDots / w));
    QImage image = QImage::fromData(QByteArray::fromBase64(capture.value(u"data"_s).toString().toLatin1()), "PNG");
    if (image.isNull())
        throw PrintError(u"capture"_s, u"the screenshot is not a PNG image"_s);
    // Rounding in the browser can leave the picture a pixel off, but the raster must have exactly
    // widthDots columns. The height follows in proportion: 577 by 1000 becomes 576 by 998.
    if (image.width() != widthDots)
        image = image.scaled(widthDots, int(std::lround(double(widthDots) * image.height() / image.width())),
                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Done after scaling, which may return another pixel format.
    image = image.convertToFormat(QImage::Format_RGBA8888);
    if (!printsInk(image))
        throw PrintError(u"capture"_s, u"the receipt came out blank"_s);
    QByteArray rgba;
    rgba.reserve(qsizetype(image.width()) * image.height() * 4);
    // Rows are copied one at a time at width times 4 bytes, so the buffer is tightly packed
    // whatever the image's line stride.
    for (int y = 0; y < image.height(); ++y)
        rgba.append(reinterpret_cast<const char *>(image.constScanLine(y)), qsizetype(image.width()) * 4);
    co_return ThermalShot{rgba, image.width(), image.height()};
}

// Must not be wrapped in _serial: captureThermal would queue behind the very job that waits for
// it, and neither would ever end. Any exception from the capture leaves before bytes are built, so
// nothing reaches the printer then.
QCoro::Task<> PrintEngine::printThermal(QString printer, int widthDots, int copies, bool cut, int feedLines,
                                        QString footer, int rasterMode)
{
    const ThermalShot shot = co_await captureThermal(widthDots, footer);
    const QByteArray bytes = EscPosJob::build(shot.rgba, shot.width, shot.height, copies, cut, feedLines, rasterMode);
    co_await WinSpool::sendRaw(printer, WinSpool::receiptDocument, bytes);
}
