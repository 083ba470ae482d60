#include "HostFixture.h"

#include "runner/DialogPlacement.h"
#include "runner/PrintHostAddress.h"
#include "runner/PrintHostPage.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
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

// Answers every request with "ok" and counts them.
struct CountingServer {
    CountingServer()
    {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    ++requests;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nAccess-Control-Allow-Origin: *\r\n"
                                  "Content-Length: 2\r\nConnection: close\r\n\r\nok");
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QUrl url() const { return QUrl(QString("http://127.0.0.1:%1/").arg(server.serverPort())); }
    QTcpServer server;
    int requests = 0;
};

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

TEST_F(HostFixture, OnlyTheDocumentDataAndTheCompanyServerCanBeReached)
{
    CountingServer company;
    CountingServer other;
    host->SetServerSource([url = company.url()] { return QList<QUrl>{url}; });
    ASSERT_TRUE(load("<p>x</p>").isSuccess());

    const auto fetched = [&](const QString &url) {
        return value(fetchScript.arg("'" + url + "'")).toString();
    };
    EXPECT_EQ(fetched(company.url().toString() + "logo.png"), "200:ok");
    EXPECT_EQ(fetched(other.url().toString() + "track"), "failed");
    EXPECT_EQ(fetched("file:///etc/hostname"), "failed");
    EXPECT_EQ(fetched("data:text/plain,inline"), "200:inline");
    EXPECT_EQ(company.requests, 1);
    EXPECT_EQ(other.requests, 0);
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
