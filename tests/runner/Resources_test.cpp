#include "HostFixture.h"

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
        writeFile(fonts() + "/f/" + QString(154, 'n') + ".ttf", "LONG");
        writeFile(fonts() + "/f/" + QString(155, 'n') + ".ttf", "TOO LONG");
        writeFile(fonts() + "/plain.ttf", "NO FOLDER");
        writeFile(fonts() + "/a/b/deep.ttf", "DEEP");
        writeFile(fonts() + "/barcode/font.otf", "OTF");
        writeFile(dir.path() + "/assets/secret.ttf", "SECRET");
        QFile::link(dir.path() + "/assets/secret.ttf", fonts() + "/barcode/link.ttf");
    }
    QString fonts() const { return dir.path() + "/assets/fonts"; }
    QTemporaryDir dir;
};

// A host outside the company standing on loopback: it counts every connection and every datagram.
struct OutsideHost {
    OutsideHost()
    {
        tcp.listen(QHostAddress::LocalHost);
        udp.bind(QHostAddress::LocalHost);
        QObject::connect(&tcp, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = tcp.nextPendingConnection()) {
                ++connections;
                socket->deleteLater();
            }
        });
        QObject::connect(&udp, &QUdpSocket::readyRead, [this] {
            while (udp.hasPendingDatagrams()) {
                udp.receiveDatagram();
                ++datagrams;
            }
        });
    }
    QString http(const QString &path) const { return QString("http://127.0.0.1:%1/%2").arg(tcp.serverPort()).arg(path); }
    QTcpServer tcp;
    QUdpSocket udp;
    int connections = 0;
    int datagrams = 0;
};

// The company server of a print test, on loopback.
struct Company {
    Company() { server.start(); }
    ~Company() { server.stop(); }
    QString url(const QString &path) const { return server.baseUrl() + "/" + path; }
    fake::Server server;
};

QByteArray pngOf(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

fake::Answer answerOf(const QByteArray &body, const char *contentType)
{
    fake::Answer answer = fake::Answer::withStatus(200, body.toStdString());
    answer.contentType = contentType;
    return answer;
}

class PageProbe : public PrintHostPage {
public:
    using PrintHostPage::PrintHostPage;
    using PrintHostPage::acceptNavigationRequest;
};

// The page's own address space answers XMLHttpRequest (fetch() takes only web schemes).
const QString requestScript =
    "new Promise(function(r){ var x = new XMLHttpRequest(); x.open('GET', %1);"
    " x.onload = function(){ r(x.status + ':' + x.getResponseHeader('content-type') + ':' + x.responseText); };"
    " x.onerror = function(){ r('failed'); }; x.send(); })";

const QString fetchScript =
    "fetch(%1).then(function(r){ return r.text().then(function(t){ return r.status + ':' + t; }); },"
    " function(e){ return 'failed'; })";

}

TEST(PrintHostFonts, AFontPathNamesOneFileInOneFolderBelowTheFontsFolder)
{
    FontsFolder folder;
    struct Case {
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
        const QString path = WinPrintHost::FontPath(c.rest, folder.fonts());
        EXPECT_EQ(!path.isEmpty(), c.served) << c.rest.toStdString();
        if (c.served) {
            EXPECT_TRUE(path.startsWith(QFileInfo(folder.fonts()).canonicalFilePath() + "/")) << path.toStdString();
        }
    }
    EXPECT_EQ(WinPrintHost::FontPath("barcode/3of9barcode.ttf", folder.fonts()),
              QFileInfo(folder.fonts() + "/barcode/3of9barcode.ttf").canonicalFilePath());
}

TEST_F(HostFixture, TheVirtualHostServesTheDocumentAndCheckedFontsOnly)
{
    FontsFolder folder;
    host->SetFontsFolder(folder.fonts());
    ASSERT_TRUE(load("<p>doc</p>").isSuccess());
    const auto fetched = [&](const QString &path) {
        return value(requestScript.arg("'" + path + "'")).toString();
    };
    EXPECT_EQ(fetched("/fonts/barcode/3of9barcode.ttf"), "200:font/ttf:TTF-BYTES");
    EXPECT_EQ(fetched("/fonts/barcode/UPPER.TTF?x=1"), "200:font/ttf:UPPER");
    EXPECT_EQ(fetched("/doc"), "200:text/html; charset=utf-8:<p>doc</p>");
    for (const char *refused : {"/fonts/barcode/%2e%2e/%2e%2e/secret.ttf", "/fonts/%2e%2e/secret.ttf",
                                "/fonts/barcode/link.ttf", "/fonts/plain.ttf", "/doc?x=1", "/doc/", "/",
                                "/fonts/barcode/font.otf"})
        EXPECT_EQ(fetched(refused), "failed") << refused;

    // A real font through @font-face, the way a document would use one.
    QFile dejaVu("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(dejaVu.open(QIODevice::ReadOnly));
    writeFile(folder.fonts() + "/dejavu/DejaVuSans.ttf", dejaVu.readAll());
    EXPECT_EQ(value("new FontFace('served', 'url(/fonts/dejavu/DejaVuSans.ttf)').load()"
                    ".then(function(f){ return f.status; }, function(){ return 'refused'; })"),
              "loaded");
    EXPECT_EQ(value("new FontFace('outside', 'url(/fonts/%2e%2e/secret.ttf)').load()"
                    ".then(function(f){ return f.status; }, function(){ return 'refused'; })"),
              "refused");
}

TEST(PrintHostGuard, ThePageReachesNoNetworkAndTheCompanyServerOnlyThroughTheProgram)
{
    RequestGuard guard(nullptr);
    guard.SetServer(QUrl("https://erp.example:8443/app"));
    using Route = RequestGuard::Route;
    struct Case {
        const char *url;
        const char *method;
        Route route;
    } cases[] = {
        {"qelprint://rorod.invalid/doc", "GET", Route::Pass},
        {"qelprint://rorod.invalid/server/x.png", "GET", Route::Pass},
        {"data:image/png;base64,AA==", "GET", Route::Pass},
        {"https://erp.example:8443/app/Content/logo.png?v=1", "GET", Route::ThroughProgram},
        {"https://ERP.example:8443/other.css", "GET", Route::ThroughProgram},
        {"https://erp.example:8443/Mobile/Save", "POST", Route::Block},
        {"https://erp.example/x.png", "GET", Route::Block},
        {"http://erp.example:8443/x.png", "GET", Route::Block},
        {"wss://erp.example:8443/socket", "GET", Route::Block},
        {"https://outside.example/track", "GET", Route::Block},
        {"file:///etc/hostname", "GET", Route::Block},
        {"blob:qelprint://rorod.invalid/1", "GET", Route::Block},
    };
    for (const Case &c : cases)
        EXPECT_EQ(guard.RouteOf(QUrl(c.url), c.method), c.route) << c.url << " " << c.method;

    EXPECT_EQ(PrintHostAddress::ForServer(QUrl("https://erp.example:8443/app/a%20b.png?x=1&y=%2F")).toString(QUrl::FullyEncoded),
              "qelprint://rorod.invalid/server/app/a%20b.png?x=1&y=%2F");
    EXPECT_EQ(PrintHostAddress::ServerUrl(QUrl("qelprint://rorod.invalid/server/app/a%20b.png?x=1&y=%2F"),
                                          QUrl("https://erp.example:8443/app"))
                  .toString(QUrl::FullyEncoded),
              "https://erp.example:8443/app/a%20b.png?x=1&y=%2F");
}

TEST_F(HostFixture, TheCompanyServersResourcesReachThePageThroughTheProgramWithTheSession)
{
    Company company;
    OutsideHost outside;
    useServer(QUrl(company.server.baseUrl()));
    // The session the program holds with the server.
    EXPECT_THROW(test_support::runTask(Api::_getText("Mobile/Warm")), HttpStatusError);
    Api::transport().setCookie("ASP.NET_SessionId", "print-session");
    company.server.script("Content/logo.png", answerOf(pngOf(4, 3), "image/png"));
    company.server.script("Content/site.css", answerOf("p{color:rgb(1,2,3)}", "text/css"));

    ASSERT_TRUE(load(QString("<html><head><link rel=stylesheet href='%1'></head><body><img id=i src='%2'>"
                             "<p id=p>x</p></body></html>")
                         .arg(company.url("Content/site.css"), company.url("Content/logo.png")))
                    .isSuccess());
    EXPECT_EQ(value("document.getElementById('i').naturalWidth"), 4);
    EXPECT_EQ(value("getComputedStyle(document.getElementById('p')).color"), "rgb(1, 2, 3)");
    const auto pictures = company.server.requestsTo("Content/logo.png");
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].method, "GET");
    EXPECT_EQ(pictures[0].cookie("ASP.NET_SessionId"), "print-session");

    const auto fetched = [&](const QString &url, const QString &method = "GET") {
        return value(QString("fetch('%1', {method: '%2'}).then(function(r){ return r.text().then(function(t){"
                             " return r.status + ':' + t; }); }, function(){ return 'failed'; })")
                         .arg(url, method))
            .toString();
    };
    company.server.script("Content/note.txt", answerOf("note", "text/plain"));
    EXPECT_EQ(fetched(company.url("Content/note.txt")), "200:note");
    // A downloaded document sends nothing anywhere: no write to the server, no other host.
    EXPECT_EQ(fetched(company.url("Documents/Save"), "POST"), "failed");
    EXPECT_EQ(company.server.countOf("Documents/Save"), 0);
    EXPECT_EQ(fetched(outside.http("track")), "failed");
    EXPECT_EQ(fetched("file:///etc/hostname"), "failed");
    EXPECT_EQ(fetched("data:text/plain,inline"), "200:inline");
    EXPECT_EQ(outside.connections, 0);
}

TEST_F(HostFixture, ARedirectOfTheCompanyServerIsNeverFollowed)
{
    Company company;
    OutsideHost outside;
    useServer(QUrl(company.server.baseUrl()));
    for (const char *status : {"302", "307", "308"}) {
        company.server.script(std::string("Content/moved") + status,
                              fake::Answer::withStatus(std::stoi(status)).withHeader("Location", outside.http("x").toStdString()));
    }
    ASSERT_TRUE(load(QString("<img id=i src='%1'><p>x</p>").arg(company.url("Content/moved302"))).isSuccess());
    EXPECT_EQ(value("document.getElementById('i').naturalWidth"), 0);
    // A failed resource gives a status without a body that ever ends: only the status is read.
    for (const char *moved : {"Content/moved307", "Content/moved308"})
        EXPECT_EQ(value(QString("fetch('%1').then(function(r){ return r.ok; }, function(){ return false; })")
                            .arg(company.url(moved))),
                  false)
            << moved;
    EXPECT_EQ(company.server.countOf("Content/moved302") + company.server.countOf("Content/moved307")
                  + company.server.countOf("Content/moved308"),
              3);
    EXPECT_EQ(outside.connections, 0);
}

TEST_F(HostFixture, WebRtcIsAbsentFromThePageAndEveryFrameItMakes)
{
    Company company;
    OutsideHost outside;
    useServer(QUrl(company.server.baseUrl()));
    // Every way a document could reach a frame's own copy of the interfaces, and an attempt
    // at STUN and TURN over UDP and TCP that would carry the title out in its user name. The
    // page's own script keeps its findings in the document, where the test reads them.
    const QString page = QString(R"(<html><head><title>INV-1502 secret</title></head><body><iframe></iframe><script>
        var seen = {}, peers = [];
        function look(name, w) {
          seen[name] = typeof w.RTCPeerConnection + '/' + typeof w.webkitRTCPeerConnection + '/' + typeof w.RTCDataChannel;
          if (w.RTCPeerConnection) peers.push(w.RTCPeerConnection);
        }
        look('main', window);
        look('static', frames[0]);
        var f = document.createElement('iframe'); document.body.appendChild(f); look('appended', window[1]);
        var d = document.createElement('div'); d.innerHTML = '<iframe></iframe>'; document.body.appendChild(d);
        look('inner', window[2]);
        document.body.insertAdjacentHTML('beforeend', '<iframe></iframe>'); look('adjacent', window[3]);
        document.write('<iframe></iframe>'); look('written', window[4]);
        var g = window[1].document.createElement('iframe'); window[1].document.body.appendChild(g); look('nested', window[1][0]);
        var s = document.createElement('div'); document.body.appendChild(s);
        s.attachShadow({mode: 'open'}).innerHTML = '<iframe></iframe>'; look('shadow', window[window.length - 1]);
        peers.forEach(function (Peer) {
          var pc = new Peer({iceServers: [{urls: 'stun:127.0.0.1:%1'},
            {urls: 'turn:127.0.0.1:%1?transport=udp', username: document.title, credential: 'c'},
            {urls: 'turn:127.0.0.1:%2?transport=tcp', username: document.title, credential: 'c'}]});
          pc.createDataChannel('out'); pc.createOffer().then(function (o) { return pc.setLocalDescription(o); });
        });
        document.documentElement.dataset.peers = peers.length;
        var later = document.createElement('iframe'); later.srcdoc = '<p>x</p>';
        later.onload = function () {
          seen.navigated = typeof later.contentWindow.RTCPeerConnection + '/undefined/undefined';
          document.documentElement.dataset.seen = JSON.stringify(seen);
        };
        document.body.appendChild(later);
        </script></body></html>)")
                             .arg(outside.udp.localPort())
                             .arg(outside.tcp.serverPort());
    ASSERT_TRUE(load(page).isSuccess());
    const QJsonObject seen =
        QJsonDocument::fromJson(value("document.documentElement.dataset.seen").toString().toUtf8()).object();
    EXPECT_EQ(seen.keys(), QStringList({"adjacent", "appended", "inner", "main", "navigated", "nested", "shadow",
                                        "static", "written"}));
    for (const QString &frame : seen.keys())
        EXPECT_EQ(seen[frame].toString(), "undefined/undefined/undefined") << frame.toStdString();
    EXPECT_EQ(value("document.documentElement.dataset.peers"), "0");

    // Whatever the page started has gone out by the time a later request of it has been answered.
    company.server.script("Content/after.txt", answerOf("after", "text/plain"));
    EXPECT_EQ(value(fetchScript.arg("'" + company.url("Content/after.txt") + "'")).toString(), "200:after");
    EXPECT_EQ(outside.connections, 0);
    EXPECT_EQ(outside.datagrams, 0);
}

TEST(PrintHostPage, OnlyTheDocumentAddressMayBeShown)
{
    QWebEngineProfile profile;
    {
        PageProbe page(&profile, nullptr);
        const QUrl doc = PrintHostAddress::PageUrl();
        EXPECT_TRUE(page.acceptNavigationRequest(doc, QWebEnginePage::NavigationTypeTyped, true));
        EXPECT_TRUE(page.acceptNavigationRequest(QUrl(doc.toString() + "#total"), QWebEnginePage::NavigationTypeLinkClicked, true));
        for (const char *away : {"qelprint://rorod.invalid/other", "qelprint://rorod.invalid/doc?x", "https://example.com/",
                                 "file:///etc/passwd", "about:blank"})
            EXPECT_FALSE(page.acceptNavigationRequest(QUrl(away), QWebEnginePage::NavigationTypeLinkClicked, true)) << away;
        EXPECT_TRUE(page.acceptNavigationRequest(QUrl("about:blank"), QWebEnginePage::NavigationTypeOther, false));
        EXPECT_FALSE(page.acceptNavigationRequest(QUrl("https://example.com/"), QWebEnginePage::NavigationTypeOther, false));
    }
}

TEST(PrintHostDialog, CentresOnTheMainWindowInsideTheWorkArea)
{
    const QRect work(0, 0, 1920, 1040);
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
