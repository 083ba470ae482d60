#pragma once

#include <QCoro/QCoroTask>

class QGeoPositionInfoSource;
class QObject;

// What a location fix needs from the platform: whether location services are
// on, the app's permission, and a source of positions.
class GeoPlatform {
public:
    enum class Access { granted, denied, deniedForever };

    virtual ~GeoPlatform() = default;
    virtual bool servicesEnabled() = 0;
    virtual Access access() = 0;
    virtual QCoro::Task<Access> requestAccess() = 0;
    // A new source owned by `parent`; null when the platform has none.
    virtual QGeoPositionInfoSource *createSource(QObject *parent) = 0;
};
