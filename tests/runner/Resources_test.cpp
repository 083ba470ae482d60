/*
 * Tests what a document for printing may load and show, and where a dialog is placed over its
 * owner. Some tests call the font lookup, the request guard, the address mapping, the navigation
 * rule and the placement directly, mostly with tables of cases. The HostFixture tests load a
 * document in the host, then ask the page by script what arrived and, where a company server takes
 * part, ask that server what was requested. Company addresses are mapped below /server/ of the
 * print host's own address, and the program's session cookie goes with the fetch.
 */
#include "HostFixture.h"
#include "OutsideHost.h"

#include "runner/DialogPlacement.h"
#include "runner/PrintHostAddress.h"
#include "runner/PrintHostPage.h"

#include "fake_server/Server.h"
#include "net/HttpStatusError.h"
#include "runner/RequestGuard.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QTemporaryDir>
#include <QWebEngineProfile>

#include <gmock/gmock.h>

using namespace std::chrono_literals;

namespace {

// Makes the missing parent folders first, so a caller can name a nested path at once, and replaces
// a file that is already there. A failed ASSERT_TRUE leaves only this helper: the caller goes on,
// with the failure recorded.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// An assets folder with fonts in it and a file beside the fonts folder that must stay out of reach.
struct FontsFolder {
    FontsFolder()
    {
        writeFile(fonts() + "/barcode/3of9barcode.ttf", "TTF-BYTES");
        writeFile(fonts() + "/barcode/UPPER.TTF", "UPPER");
        // "f/" takes 2 characters and ".ttf" 4, so 154 letters make a path of 160 and 155 make one
        // of 161. Both files exist, so only the length can tell them apart.
        writeFile(fonts() + "/f/" + QString(154, 'n') + ".ttf", "LONG");
        writeFile(fonts() + "/f/" + QString(155, 'n') + ".ttf", "TOO LONG");
        writeFile(fonts() + "/plain.ttf", "NO FOLDER");
        writeFile(fonts() + "/a/b/deep.ttf", "DEEP");
        writeFile(fonts() + "/barcode/font.otf", "OTF");
        // One level above the fonts folder, where the link below and the climbing address
        // %2e%2e/secret.ttf lead.
        writeFile(dir.path() + "/assets/secret.ttf", "SECRET");
        // The link's own name obeys every rule for a font path; only resolving its target shows
        // that it leaves the folder.
        QFile::link(dir.path() + "/assets/secret.ttf", fonts() + "/barcode/link.ttf");
    }
    QString fonts() const { return dir.path() + "/assets/fonts"; }
    // The whole tree is removed with the struct, so a path taken from it is good only while the
    // struct lives.
    QTemporaryDir dir;
};

// The company server of a print test, on loopback.
struct Company {
    // Serves from construction to destruction, so a local Company is stopped at the end of its
    // test, also when an ASSERT returns early.
    Company() { server.start(); }
    ~Company() { server.stop(); }
    // Takes the path without a leading slash, as the scripted paths are written; the slash is
    // added here.
    QString url(const QString &path) const { return server.baseUrl() + "/" + path; }
    fake::Server server;
};

// Encodes a plain red picture in memory. Its size is what the tests look at: a 4 by 3 picture that
// arrived gives a naturalWidth of 4, one that did not gives 0.
QByteArray pngOf(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A buffer has no file name to take the format from, so it is named.
    image.save(&buffer, "PNG");
    return bytes;
}

// The body is copied by its length, so zero bytes inside a picture or a font survive. The content
// type is the caller's choice, because it helps decide whether the answer reaches the page.
fake::Answer answerOf(const QByteArray &body, const char *contentType)
{
    fake::Answer answer = fake::Answer::withStatus(200, body.toStdString());
    answer.contentType = contentType;
    return answer;
}

// Makes the protected navigation check public, so a test can ask for the verdict without starting
// a load.
class PageProbe : public PrintHostPage {
public:
    using PrintHostPage::PrintHostPage;
    using PrintHostPage::acceptNavigationRequest;
};

}

// Several refused names, such as plain.ttf, a/b/deep.ttf and barcode/font.otf, have a file behind
// them, so their refusal comes from the rule and not from a missing file. The suffix counts in
// capitals too, and a query or fragment does not hinder a font.
TEST(PrintHostFonts, AFontPathNamesOneFileInOneFolderBelowTheFontsFolder)
{
    FontsFolder folder;
    struct Case {
        // The part of an address after /fonts/, still with its query, fragment and percent codes.
        QString rest;
        bool served;
    } cases[] = {
        {"barcode/3of9barcode.ttf", true},
        {"barcode/3of9barcode.ttf?v=2#x", true},
        {"barcode/UPPER.TTF", true},
        {"f/" + QString(154, 'n') + ".ttf", true},  // 160 characters
        {"f/" + QString(155, 'n') + ".ttf", false},  // 161
        {"plain.ttf", false},
        {"a/b/deep.ttf", false},
        {"barcode/../barcode/3of9barcode.ttf", false},
        {"barcode/%2e%2e/secret.ttf", false},
        {"%2e%2e/secret.ttf", false},
        {"barcode\\3of9barcode.ttf", false},
        {"barcode/3of9 barcode.ttf", false},
        {"barcode/font.otf", false},
        {"barcode/link.ttf", false},  // a link out of the fonts folder
        {"barcode/missing.ttf", false},
        {"/3of9barcode.ttf", false},
        {"", false},
    };
    for (const Case &c : cases) {
        // An empty path is the refusal; otherwise the result is the file to serve.
        const QString path = WinPrintHost::FontPath(c.rest, folder.fonts());
        EXPECT_EQ(!path.isEmpty(), c.served) << c.rest.toStdString();
        if (c.served) {
            // Compared with the canonical folder, since the temporary folder may itself be reached
            // through a link. The closing slash keeps out a neighbour whose name merely begins
            // with the same letters.
            EXPECT_TRUE(path.startsWith(QFileInfo(folder.fonts()).canonicalFilePath() + "/")) << path.toStdString();
        }
    }
    // Pins the exact file, since the check of the beginning would also accept another font in the
    // folder.
    EXPECT_EQ(WinPrintHost::FontPath("barcode/3of9barcode.ttf", folder.fonts()),
              QFileInfo(folder.fonts() + "/barcode/3of9barcode.ttf").canonicalFilePath());
}

TEST_F(HostFixture, TheVirtualHostServesTheDocumentAndCheckedFontsOnly)
{
    FontsFolder folder;
    QFile dejaVu("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(dejaVu.open(QIODevice::ReadOnly));
    const QByteArray font = dejaVu.readAll();
    // Real font bytes everywhere, so that only the address decides.
    for (const char *path : {"/barcode/3of9barcode.ttf", "/barcode/UPPER.TTF", "/plain.ttf", "/barcode/font.otf"})
        writeFile(folder.fonts() + path, font);
    writeFile(folder.dir.path() + "/assets/secret.ttf", font);
    host->SetFontsFolder(folder.fonts());
    ASSERT_TRUE(load("<p>doc</p>").isSuccess());
    EXPECT_EQ(value("document.body.innerHTML"), "<p>doc</p>");
    // A FontFace loads only when its bytes arrive and can be read as a font. A refused address and
    // unreadable bytes both end as "refused", which is why the short texts of FontsFolder are
    // overwritten with a real font first.
    const auto loaded = [&](const QString &path) {
        return value(QString("new FontFace('f', 'url(%1)').load().then(function(f){ return f.status; },"
                             " function(){ return 'refused'; })")
                         .arg(path))
            .toString();
    };
    EXPECT_EQ(loaded("/fonts/barcode/3of9barcode.ttf"), "loaded");
    EXPECT_EQ(loaded("/fonts/barcode/UPPER.TTF?x=1"), "loaded");
    for (const char *refused : {"/fonts/barcode/%2e%2e/%2e%2e/secret.ttf", "/fonts/%2e%2e/secret.ttf",
                                "/fonts/barcode/link.ttf", "/fonts/plain.ttf", "/doc?x=1", "/doc/", "/",
                                "/fonts/barcode/font.otf"})
        EXPECT_EQ(loaded(refused), "refused") << refused;
}

// Asks for the verdict directly, with no page or network running. Pass lets a request go on as it
// is, ThroughProgram marks one for the company server, and Block ends it; a POST is blocked even
// when it is for a picture of that server.
TEST(PrintHostGuard, ThePageReachesNoNetworkAndTheCompanyServerOnlyThroughTheProgram)
{
    RequestGuard guard(nullptr);
    // Only scheme, host and port of this address count. /other.css lies outside /app and still
    // goes through the program, while the same host without port 8443, or over http, is blocked.
    // The host is compared without regard to case.
    guard.SetServer(QUrl("https://erp.example:8443/app"));
    using Route = RequestGuard::Route;
    using Info = QWebEngineUrlRequestInfo;
    struct Case {
        const char *url;
        const char *method;
        Info::ResourceType kind;
        Route route;
    } cases[] = {
        {"qelprint://rorod.invalid/doc", "GET", Info::ResourceTypeMainFrame, Route::Pass},
        {"qelprint://rorod.invalid/doc#total", "GET", Info::ResourceTypeMainFrame, Route::Pass},
        {"qelprint://rorod.invalid/fonts/a/b.ttf", "GET", Info::ResourceTypeFontResource, Route::Pass},
        {"qelprint://rorod.invalid/server/x.png", "GET", Info::ResourceTypeImage, Route::Pass},
        {"qelprint://rorod.invalid/server/x.css", "GET", Info::ResourceTypeStylesheet, Route::Pass},
        {"data:image/png;base64,AA==", "GET", Info::ResourceTypeImage, Route::Pass},
        {"https://erp.example:8443/app/Content/logo.png?v=1", "GET", Info::ResourceTypeImage, Route::ThroughProgram},
        {"https://ERP.example:8443/other.css", "GET", Info::ResourceTypeStylesheet, Route::ThroughProgram},
        {"https://erp.example:8443/f.woff2", "GET", Info::ResourceTypeFontResource, Route::ThroughProgram},
        {"https://erp.example:8443/Mobile/Save", "POST", Info::ResourceTypeImage, Route::Block},
        {"https://erp.example/x.png", "GET", Info::ResourceTypeImage, Route::Block},
        {"http://erp.example:8443/x.png", "GET", Info::ResourceTypeImage, Route::Block},
        {"https://outside.example/track.png", "GET", Info::ResourceTypeImage, Route::Block},
        {"file:///etc/hostname", "GET", Info::ResourceTypeImage, Route::Block},
        {"blob:qelprint://rorod.invalid/1", "GET", Info::ResourceTypeImage, Route::Block},
        {"qelprint://rorod.invalid/other", "GET", Info::ResourceTypeMainFrame, Route::Block},
    };
    for (const Case &c : cases)
        EXPECT_EQ(guard.RouteOf(QUrl(c.url), c.method, c.kind), c.route) << c.url << " " << c.method;

    // Nothing but a picture, a font or a style sheet, whoever serves it.
    for (const Info::ResourceType kind :
         {Info::ResourceTypeXhr, Info::ResourceTypeSubResource, Info::ResourceTypePrefetch, Info::ResourceTypeScript,
          Info::ResourceTypeSubFrame, Info::ResourceTypeObject, Info::ResourceTypeMedia, Info::ResourceTypeWorker,
          Info::ResourceTypeSharedWorker, Info::ResourceTypeServiceWorker, Info::ResourceTypeFavicon,
          Info::ResourceTypePing, Info::ResourceTypeCspReport, Info::ResourceTypePluginResource,
          Info::ResourceTypeNavigationPreloadMainFrame, Info::ResourceTypeNavigationPreloadSubFrame,
          Info::ResourceTypeWebSocket, Info::ResourceTypeUnknown}) {
        // Addresses like these four are let on in the table above for a fitting kind, so here the
        // kind alone blocks them.
        for (const char *url : {"https://erp.example:8443/server/data.json", "qelprint://rorod.invalid/server/data.json",
                                "qelprint://rorod.invalid/doc", "data:text/plain,x"})
            EXPECT_EQ(guard.RouteOf(QUrl(url), "GET", kind), Route::Block) << url << " " << int(kind);
    }

    // Path and query move over still encoded. If %2F or %20 were decoded on the way, the server
    // could be asked for something else.
    EXPECT_EQ(PrintHostAddress::ForServer(QUrl("https://erp.example:8443/app/a%20b.png?x=1&y=%2F")).toString(QUrl::FullyEncoded),
              "qelprint://rorod.invalid/server/app/a%20b.png?x=1&y=%2F");
    // The way back takes scheme, host and port from the server's address but not its path: /app is
    // already in the mapped address and must not appear twice.
    EXPECT_EQ(PrintHostAddress::ServerUrl(QUrl("qelprint://rorod.invalid/server/app/a%20b.png?x=1&y=%2F"),
                                          QUrl("https://erp.example:8443/app"))
                  .toString(QUrl::FullyEncoded),
              "https://erp.example:8443/app/a%20b.png?x=1&y=%2F");
}

TEST_F(HostFixture, TheCompanyServersPicturesFontsAndStyleSheetsReachThePageThroughTheProgramWithTheSession)
{
    Company company;
    OutsideHost outside;
    useServer(QUrl(company.server.baseUrl()));
    // The session the program holds with the server.
    EXPECT_THROW(test_support::runTask(Api::_getText("Mobile/Warm")), HttpStatusError);
    // Set by hand in the program's own transport; the picture's request is searched for this very
    // value below.
    Api::transport().setCookie("ASP.NET_SessionId", "print-session");
    QFile dejaVu("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(dejaVu.open(QIODevice::ReadOnly));
    company.server.script("Content/logo.png", answerOf(pngOf(4, 3), "image/png"));
    company.server.script("Content/site.css", answerOf("p{color:rgb(1,2,3)}", "text/css; charset=utf-8"));
    company.server.script("Content/face.ttf", answerOf(dejaVu.readAll(), "font/ttf"));
    // A picture's address whose answer is not a picture by its type reaches the page as nothing.
    company.server.script("Content/data.png", answerOf(pngOf(5, 5), "application/json"));

    ASSERT_TRUE(load(QString("<html><head><link rel=stylesheet href='%1'></head><body><img id=i src='%2'>"
                             "<img id=j src='%3'><p id=p>x</p></body></html>")
                         .arg(company.url("Content/site.css"), company.url("Content/logo.png"),
                              company.url("Content/data.png")))
                    .isSuccess());
    // 4 is the width given to pngOf. The other picture is 5 wide and just as valid, but it was
    // sent as application/json, so its 0 comes from the type and not from the bytes.
    EXPECT_EQ(value("document.getElementById('i').naturalWidth"), 4);
    EXPECT_EQ(value("document.getElementById('j').naturalWidth"), 0);
    // This colour is set only in the style sheet, so finding it proves that the sheet was applied.
    // It also shows that a charset after the type does no harm.
    EXPECT_EQ(value("getComputedStyle(document.getElementById('p')).color"), "rgb(1, 2, 3)");
    EXPECT_EQ(value(QString("new FontFace('face', 'url(%1)').load().then(function(f){ return f.status; },"
                            " function(){ return 'refused'; })")
                        .arg(company.url("Content/face.ttf"))),
              "loaded");
    const auto pictures = company.server.requestsTo("Content/logo.png");
    // Stops the test here when the count is wrong, because the next lines index the first request.
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].method, "GET");
    EXPECT_EQ(pictures[0].cookie("ASP.NET_SessionId"), "print-session");
    // This picture was requested although the page got nothing: the type is known only once the
    // server has answered, unlike the kind of a load, which is known before.
    EXPECT_EQ(company.server.countOf("Content/data.png"), 1);
    EXPECT_EQ(outside.connections, 0);
}

// A downloaded document could otherwise read the server's data with the user's session.
TEST_F(HostFixture, EveryOtherKindOfLoadIsRefusedBeforeItReachesTheServer)
{
    Company company;
    OutsideHost outside;
    useServer(QUrl(company.server.baseUrl()));
    Api::transport().setCookie("ASP.NET_SessionId", "print-session");
    // Gives these paths a readable answer, so that a load which got through would have something
    // to show.
    for (const char *path : {"data.json", "page.html", "script.js", "clip.mp4", "worker.js", "favicon.ico", "beacon"})
        company.server.script(path, answerOf("{\"secret\":1}", "application/json"));
    // The endings ?p and ?o below give each load of this address one of its own.
    const QString data = company.url("data.json");
    // Loads a document makes without a script of its own.
    ASSERT_TRUE(load(QString("<html><head><link rel=prefetch href='%1'><link rel=preload as=fetch href='%1?p'>"
                             "<link rel=icon href='%2'><script src='%3'></script></head><body>"
                             "<iframe src='%4'></iframe><object data='%1?o'></object><video src='%5'></video>"
                             "<p>x</p></body></html>")
                         .arg(data, company.url("favicon.ico"), company.url("script.js"), company.url("page.html"),
                              company.url("clip.mp4")))
                    .isSuccess());
    // And those a script would make, from the host's own script world: the same guard holds.
    const QString settles = "new Promise(function(done){ %1 })";
    // Each script reports through done, so the test can wait for one text. An EventSource tries
    // again after an error by itself, so its handler closes it first. A Worker may be refused by
    // an exception at once or by an error event later, and both are answered.
    const struct {
        const char *kind;
        QString script;
    } scripted[] = {
        {"XMLHttpRequest", "var x = new XMLHttpRequest(); x.open('GET', '%1'); x.onload = function(){ done('read ' + x.responseText); };"
                           " x.onerror = function(){ done('refused'); }; x.send();"},
        {"XMLHttpRequest of the print host's own server address",
         "var x = new XMLHttpRequest(); x.open('GET', '/server/data.json'); x.onload = function(){ done('read ' + x.responseText); };"
         " x.onerror = function(){ done('refused'); }; x.send();"},
        {"fetch", "fetch('%1').then(function(r){ return r.text(); }).then(function(t){ done('read ' + t); }, function(){ done('refused'); });"},
        {"fetch of a picture's address", "fetch('%1?png').then(function(r){ return r.text(); }).then(function(t){ done('read ' + t); },"
                                         " function(){ done('refused'); });"},
        {"EventSource", "var e = new EventSource('%1'); e.onopen = function(){ done('read'); }; e.onerror = function(){ e.close(); done('refused'); };"},
        {"sendBeacon", "done(navigator.sendBeacon('%1?beacon', 'x') ? 'queued' : 'refused');"},
        {"Worker", "try { var w = new Worker('%1?worker'); w.onerror = function(){ done('refused'); }; } catch (e) { done('refused'); }"},
    };
    for (const auto &s : scripted) {
        // The address goes into the script first, then the script into the promise. replace()
        // changes the text it is called on, so it works on a copy of the table's entry.
        const QString outcome = value(settles.arg(QString(s.script).replace("%1", data))).toString();
        // sendBeacon only says whether the browser took the request, not whether it was sent, so
        // "queued" is accepted here and the server's counts below decide.
        EXPECT_TRUE(outcome == "refused" || outcome == "queued") << s.kind << ": " << outcome.toStdString();
    }
    // Whatever was sent went before a later picture of the page had its answer.
    company.server.script("Content/after.png", answerOf(pngOf(2, 2), "image/png"));
    // An error answers 0 instead of leaving the promise open, so a picture that failed shows as a
    // wrong width.
    EXPECT_EQ(value(QString("new Promise(function(r){ var i = new Image(); i.onload = function(){ r(i.naturalWidth); };"
                            " i.onerror = function(){ r(0); }; i.src = '%1'; })")
                        .arg(company.url("Content/after.png"))),
              2);
    // The server is asked as well, since a page can report an error for a request that had already
    // gone out.
    for (const char *path : {"data.json", "page.html", "script.js", "clip.mp4", "worker.js", "favicon.ico", "beacon"})
        EXPECT_EQ(company.server.countOf(path), 0) << path;
    EXPECT_EQ(outside.connections, 0);
}

// A redirect is no picture: the load it belongs to fails at once rather than hang, and a
// script's request for it settles.
TEST_F(HostFixture, ARedirectOfTheCompanyServerIsNeverFollowedAndSettles)
{
    Company company;
    OutsideHost outside;
    useServer(QUrl(company.server.baseUrl()));
    host->SetLoadDeadline(20s);
    for (const char *status : {"302", "307", "308"}) {
        // Makes Content/moved302, Content/moved307 and Content/moved308. Each points to the
        // outside host, so a redirect that was followed would show in outside.connections.
        company.server.script(std::string("Content/moved") + status,
                              fake::Answer::withStatus(std::stoi(status)).withHeader("Location", outside.http("x").toStdString()));
    }
    // A style sheet or picture that fails does not fail the document: the load must still succeed
    // with both of them redirected.
    ASSERT_TRUE(load(QString("<html><head><link rel=stylesheet href='%1'></head><body><img id=i src='%2'><p>x</p>"
                             "</body></html>")
                         .arg(company.url("Content/moved302"), company.url("Content/moved307")))
                    .isSuccess());
    EXPECT_EQ(value("document.getElementById('i').naturalWidth"), 0);
    EXPECT_EQ(value(QString("fetch('%1').then(function(r){ return r.text(); }).then(function(){ return 'read'; },"
                            " function(){ return 'rejected'; })")
                        .arg(company.url("Content/moved308"))),
              "rejected");
    // The guard blocks a script's fetch for its kind, so here the 308 is met by a kind that is let
    // through, a style sheet. The query sets its address apart from the fetch above, and either
    // handler settles the promise.
    EXPECT_EQ(value(QString("new Promise(function(r){ var l = document.createElement('link'); l.rel = 'stylesheet';"
                            " l.href = '%1?again'; l.onload = function(){ r('loaded'); }; l.onerror = function(){ r('failed'); };"
                            " document.head.appendChild(l); })")
                        .arg(company.url("Content/moved308"))),
              "failed");
    // One request for the sheet and one for the picture make 2; a load tried again would raise the
    // sum.
    EXPECT_EQ(company.server.countOf("Content/moved302") + company.server.countOf("Content/moved307"), 2);
    EXPECT_EQ(outside.connections, 0);
}

TEST(PrintHostPage, OnlyTheDocumentAddressMayBeShown)
{
    QWebEngineProfile profile;
    {
        // A page must be gone before its profile, and the inner block makes sure of that order.
        PageProbe page(&profile, nullptr);
        const QUrl doc = PrintHostAddress::PageUrl();
        EXPECT_TRUE(page.acceptNavigationRequest(doc, QWebEnginePage::NavigationTypeTyped, true));
        // A fragment only moves within the document, so doc#total is accepted, while doc?x is
        // another address and is refused.
        EXPECT_TRUE(page.acceptNavigationRequest(QUrl(doc.toString() + "#total"), QWebEnginePage::NavigationTypeLinkClicked, true));
        for (const char *away : {"qelprint://rorod.invalid/other", "qelprint://rorod.invalid/doc?x", "https://example.com/",
                                 "file:///etc/passwd", "about:blank"})
            EXPECT_FALSE(page.acceptNavigationRequest(QUrl(away), QWebEnginePage::NavigationTypeLinkClicked, true)) << away;
        // The last argument tells whether the main frame is meant. A frame inside the document may
        // be blank, though the same address is refused for the main frame just above.
        EXPECT_TRUE(page.acceptNavigationRequest(QUrl("about:blank"), QWebEnginePage::NavigationTypeOther, false));
        EXPECT_FALSE(page.acceptNavigationRequest(QUrl("https://example.com/"), QWebEnginePage::NavigationTypeOther, false));
    }
}

// Half the difference in size is added to the owner's corner: 100 + (1280 - 400) / 2 = 540 and 100
// + (720 - 300) / 2 = 310. With odd sizes (101 - 50) / 2 = 25.5 becomes 25. In the third case the
// centre would give x = 1550, but 1550 + 500 passes 1920, so x becomes 1920 - 500 = 1420; likewise
// y becomes 1040 - 400 = 640.
TEST(PrintHostDialog, CentresOnTheMainWindowInsideTheWorkArea)
{
    const QRect work(0, 0, 1920, 1040);
    // Left and top win when the dialog does not fit: a width of 2400 held to the right edge would
    // start at 1920 - 2400 = -480, and 0 is expected. Without a work area the centred position
    // stays as it is, even when negative: -300 + (200 - 400) / 2 = -400.
    struct Case {
        const char *name;
        QRect owner;
        QSize dialog;
        std::optional<QRect> area;
        QPoint at;
    } cases[] = {
        {"centred", {100, 100, 1280, 720}, {400, 300}, work, {540, 310}},
        {"odd sizes truncate", {0, 0, 101, 101}, {50, 50}, work, {25, 25}},
        {"pushed back from the right and bottom", {1500, 800, 600, 400}, {500, 400}, work, {1420, 640}},
        {"larger than the work area keeps left and top inside", {0, 0, 800, 600}, {2400, 1400}, work, {0, 0}},
        {"pulled in from the left and top", {-300, -200, 200, 100}, {400, 300}, work, {0, 0}},
        {"no work area", {-300, -200, 200, 100}, {400, 300}, std::nullopt, {-400, -300}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DialogPlacement::Position(c.owner, c.dialog, c.area), c.at) << c.name;
}
