/*
 * Listens for TCP and UDP on loopback ports chosen by the system and counts what arrives, so a
 * test can tell whether anything tried to reach this host; the counters move only while the event
 * loop runs.
 */
#pragma once

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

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
                // The datagram must be taken off the socket, or hasPendingDatagrams stays true and
                // the loop never ends.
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
