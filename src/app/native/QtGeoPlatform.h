#pragma once

#include "native/GeoPlatform.h"

// Location through the toolkit's position plugins. The desktop has no
// location permission to ask for: a source the system refuses reports an
// access error instead, which gives no fix.
class QtGeoPlatform : public GeoPlatform {
public:
    bool servicesEnabled() override;
    Access access() override;
    QCoro::Task<Access> requestAccess() override;
    QGeoPositionInfoSource *createSource(QObject *parent) override;
};
