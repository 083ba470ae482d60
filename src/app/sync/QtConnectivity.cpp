/*
 * Turns Qt's network signals into `changed` events carrying one link name: "none" when
 * disconnected, otherwise the name of the transport medium. `start` loads the backend and connects
 * both signals to `report`, which reads the current state afresh, so either signal leads to the
 * same result.
 */
#include "sync/QtConnectivity.h"

#include "core/Errors.h"

#include <QNetworkInformation>

namespace {

QString kindOf(QNetworkInformation::TransportMedium medium)
{
    switch (medium) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return QStringLiteral("ethernet");
    case QNetworkInformation::TransportMedium::WiFi:
        return QStringLiteral("wifi");
    case QNetworkInformation::TransportMedium::Cellular:
        return QStringLiteral("mobile");
    case QNetworkInformation::TransportMedium::Bluetooth:
        return QStringLiteral("bluetooth");
    default:
        return QStringLiteral("other");
    }
}

}

void QtConnectivity::start()
{
    // `instance()` is null until a backend has been loaded, so a failed load has to throw before
    // the connects below use it.
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        throw StateError(QStringLiteral("no network information backend"));
    QNetworkInformation *info = QNetworkInformation::instance();
    connect(info, &QNetworkInformation::reachabilityChanged, this, &QtConnectivity::report);
    connect(info, &QNetworkInformation::transportMediumChanged, this, &QtConnectivity::report);
}

void QtConnectivity::report()
{
    const QNetworkInformation *info = QNetworkInformation::instance();
    if (!info)
        return;
    const auto reach = info->reachability();
    if (reach == QNetworkInformation::Reachability::Disconnected) {
        emit changed({QStringLiteral("none")});
        return;
    }
    // "Unknown" is not "none": only a known absence of every link stops the work.
    emit changed({kindOf(info->transportMedium())});
}
