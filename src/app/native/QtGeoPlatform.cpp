/*
 * Answers location questions through Qt's positioning plugins: services count as enabled when at
 * least one source is available, and access is reported as granted.
 */
#include "native/QtGeoPlatform.h"

#include <QGeoPositionInfoSource>

bool QtGeoPlatform::servicesEnabled() { return !QGeoPositionInfoSource::availableSources().isEmpty(); }

GeoPlatform::Access QtGeoPlatform::access() { return Access::granted; }

QCoro::Task<GeoPlatform::Access> QtGeoPlatform::requestAccess() { co_return Access::granted; }

QGeoPositionInfoSource *QtGeoPlatform::createSource(QObject *parent)
{
    return QGeoPositionInfoSource::createDefaultSource(parent);
}
