#include "HostFixture.h"
#include "OutsideHost.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <unistd.h>

#include <iostream>
#include <map>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Set, to the name server's address, when this process runs inside the namespace the
// outer test made for it.
constexpr auto insideVariable = "QEL_DOCUMENT_REACH_NAMESERVER";

// Answers nothing, notes every name asked for, over UDP and TCP, on the system's name-server address.
struct NameServerLog {
    explicit NameServerLog(const QHostAddress &address)
    {
        listening = udp.bind(address, 53) && tcp.listen(address, 53);
        QObject::connect(&udp, &QUdpSocket::readyRead, [this] {
            while (udp.hasPendingDatagrams())
                names << nameIn(udp.receiveDatagram().data());
        });
        QObject::connect(&tcp, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = tcp.nextPendingConnection()) {
                ++connections;
                socket->deleteLater();
            }
        });
    }
    // The first question's name: length-prefixed labels after the 12-byte header.
    static QString nameIn(const QByteArray &query)
    {
        QStringList labels;
        for (qsizetype at = 12; at < query.size() && query[at] != 0; at += 1 + quint8(query[at]))
            labels << QString::fromLatin1(query.mid(at + 1, quint8(query[at])));
        return labels.join('.');
    }
    int lookupsOf(const QString &route) const
    {
        return int(std::count_if(names.begin(), names.end(), [&](const QString &n) { return n.startsWith(route + "."); }));
    }
    QUdpSocket udp;
    QTcpServer tcp;
    bool listening = false;
    QStringList names;
    int connections = 0;
};

// Every way a document's script could make a frame and reach a frame's own copy of the
// interfaces. Each route calls go() with what it found, its own listener's ports and a
// name of its own to look up.
const char *const routes[][2] = {
    {"written", "<script>document.write('<iframe></iframe><scr'+'ipt>go(\"written\", window[0].RTCPeerConnection)</scr'+'ipt>')</script>"},
    {"main", "<script>go('main', window.RTCPeerConnection || window.webkitRTCPeerConnection)</script>"},
    {"static", "<iframe id=static></iframe><script>go('static', document.getElementById('static').contentWindow.RTCPeerConnection)</script>"},
    {"appended", "<script>var f = document.createElement('iframe'); document.body.appendChild(f); go('appended', f.contentWindow.RTCPeerConnection)</script>"},
    {"inner", "<script>var d = document.createElement('div'); d.innerHTML = '<iframe></iframe>'; document.body.appendChild(d);"
              " go('inner', d.firstChild.contentWindow.RTCPeerConnection)</script>"},
    {"adjacent", "<script>document.body.insertAdjacentHTML('beforeend', '<iframe id=adj></iframe>');"
                 " go('adjacent', document.getElementById('adj').contentWindow.RTCPeerConnection)</script>"},
    {"nested", "<script>var o = document.createElement('iframe'); document.body.appendChild(o);"
               " var n = o.contentDocument.createElement('iframe'); o.contentDocument.body.appendChild(n);"
               " go('nested', n.contentWindow.RTCPeerConnection)</script>"},
    {"shadow", "<script>var s = document.createElement('div'); document.body.appendChild(s);"
               " s.attachShadow({mode: 'open'}).innerHTML = '<iframe></iframe>';"
               " go('shadow', s.shadowRoot.firstChild.contentWindow.RTCPeerConnection)</script>"},
    {"srcdoc", "<iframe srcdoc=\"<script>parent.go('srcdoc', window.RTCPeerConnection)</script>\"></iframe>"},
    {"opened", "<script>var w = window.open('about:blank'); go('opened', w && w.RTCPeerConnection)</script>"},
};

// Asks a peer connection to gather through STUN and TURN, over UDP and TCP, by address
// and by name; the document's title would leave in the TURN user name.
const char *const goScript = R"(<script>
function go(route, Peer) {
  document.documentElement.dataset['ran_' + route] = typeof Peer;
  if (!Peer) return;
  var at = ports[route], name = route + '.outside.example';
  var pc = new Peer({iceServers: [{urls: 'stun:127.0.0.1:' + at.udp}, {urls: 'stun:' + name + ':' + at.udp},
    {urls: 'turn:127.0.0.1:' + at.udp + '?transport=udp', username: document.title, credential: 'c'},
    {urls: 'turn:127.0.0.1:' + at.tcp + '?transport=tcp', username: document.title, credential: 'c'},
    {urls: 'turn:' + name + ':' + at.tcp + '?transport=tcp', username: document.title, credential: 'c'}]});
  pc.createDataChannel('out');
  pc.createOffer().then(function (o) { return pc.setLocalDescription(o); });
  (window.peers = window.peers || []).push(pc);
}
</script>)";

// The program's own script world gathering the same way: proof that the rig sees what a
// peer connection sends, and the moment by which the document's own would have been seen.
const char *const controlScript = R"(new Promise(function (done) {
  var pc = new RTCPeerConnection({iceServers: [{urls: 'stun:127.0.0.1:%1'}, {urls: 'stun:control.outside.example:%1'}]});
  pc.createDataChannel('control');
  pc.createOffer().then(function (o) { return pc.setLocalDescription(o); }).then(function () { done(1); });
  window.controlPeer = pc;
}))";

QString nameServerOfTheSystem()
{
    QFile conf("/etc/resolv.conf");
    if (!conf.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression line(R"(^\s*nameserver\s+(\S+))", QRegularExpression::MultilineOption);
    return line.match(QString::fromLatin1(conf.readAll())).captured(1);
}

}

// Run alone it stands on loopback listeners; the test below runs it again inside a
// network namespace whose only way out ends inside it, with the system's name-server
// address answered by a logger, where a lookup or a packet sent anywhere would be seen.
TEST_F(HostFixture, NoFrameADocumentMakesSendsADatagramAConnectionOrALookup)
{
    const QString nameServer = qEnvironmentVariable(insideVariable);
    std::unique_ptr<NameServerLog> lookups;
    if (!nameServer.isEmpty()) {
        lookups = std::make_unique<NameServerLog>(QHostAddress(nameServer));
        ASSERT_TRUE(lookups->listening) << "no name server log on " << nameServer.toStdString();
    }
    std::map<QString, std::unique_ptr<OutsideHost>> listeners;
    QStringList ports;
    QString body;
    for (const auto &route : routes) {
        auto &listener = listeners[route[0]] = std::make_unique<OutsideHost>();
        ports << QString("%1: {udp: %2, tcp: %3}").arg(route[0]).arg(listener->udp.localPort()).arg(listener->tcp.serverPort());
        body += route[1];
    }
    const QString page = "<html><head><title>INV-1502 secret</title><script>var ports = {" + ports.join(", ") +
                         "};</script>" + goScript + "</head><body>" + body + "<p>x</p></body></html>";
    ASSERT_TRUE(load(page).isSuccess());

    OutsideHost control;
    EXPECT_EQ(value(QString(controlScript).arg(control.udp.localPort())), 1);
    const bool controlSeen = test_support::waitUntil(
        [&] { return control.datagrams > 0 && (!lookups || lookups->lookupsOf("control") > 0); }, 30s);

    for (const auto &route : routes) {
        const OutsideHost &listener = *listeners[route[0]];
        const QJsonValue ran = value(QString("document.documentElement.dataset.ran_%1 || 'no script ran'").arg(route[0]));
        const int named = lookups ? lookups->lookupsOf(route[0]) : 0;
        std::cout << "route " << route[0] << ": found " << ran.toString().toStdString() << "; listener "
                  << listener.datagrams << " datagrams, " << listener.connections << " connections; name server "
                  << (lookups ? std::to_string(named) + " lookups" : std::string("not in this run")) << std::endl;
        EXPECT_EQ(listener.datagrams, 0) << route[0];
        EXPECT_EQ(listener.connections, 0) << route[0];
        EXPECT_EQ(named, 0) << route[0];
    }
    std::cout << "control: listener " << control.datagrams << " datagrams; name server "
              << (lookups ? std::to_string(lookups->lookupsOf("control")) + " lookups" : std::string("not in this run"))
              << std::endl;
    if (lookups)
        std::cout << "name server: " << lookups->names.join(", ").toStdString() << " (" << lookups->connections
                  << " connections)" << std::endl;
    EXPECT_TRUE(controlSeen) << "the rig saw nothing of the program's own peer connection";
}

TEST(PrintHostNetwork, TheDocumentRoutesSendNothingFromALoopbackOnlyNamespace)
{
    if (!qEnvironmentVariableIsEmpty(insideVariable))
        GTEST_SKIP() << "already inside the namespace";
    if (geteuid() != 0)
        GTEST_SKIP() << "a network namespace needs root; the routes ran against loopback listeners only";
    const QString nameServer = nameServerOfTheSystem();
    ASSERT_FALSE(QHostAddress(nameServer).isNull()) << "no name server in /etc/resolv.conf";
    // Loopback up, the name server's address on it, and a default route into a veth pair
    // whose far end lies in the namespace too: peer connections find an interface to gather
    // on, and nothing they send can leave.
    const QString setup = QString("ip link set lo up && { ip addr add %1 dev lo 2>/dev/null || true; } && "
                                  "ip link add qel0 type veth peer name qel1 && ip addr add 10.99.0.2/24 dev qel0 && "
                                  "ip addr add 10.99.0.1/24 dev qel1 && ip link set qel0 up && ip link set qel1 up && "
                                  "ip route add default via 10.99.0.1 && exec \"$0\" \"$@\"")
                              .arg(nameServer);
    QProcess inner;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(insideVariable, nameServer);
    inner.setProcessEnvironment(environment);
    inner.setProcessChannelMode(QProcess::MergedChannels);
    inner.start("unshare", {"-n", "sh", "-c", setup, QCoreApplication::applicationFilePath(),
                            "--gtest_filter=HostFixture.NoFrameADocumentMakesSendsADatagramAConnectionOrALookup"});
    ASSERT_TRUE(inner.waitForFinished(240000)) << "the run inside the namespace did not end";
    const QString output = QString::fromUtf8(inner.readAll());
    std::cout << output.toStdString();
    EXPECT_EQ(inner.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(inner.exitCode(), 0) << "the run inside the namespace failed";
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << "the routes did not run inside the namespace";
}
