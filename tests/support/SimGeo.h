#pragma once

#include "native/GeoPlatform.h"

#include <memory>

namespace test_support {

// Location for the tests of the screens that take a fix: every source
// replays the NMEA recording of the native tests (a point in Riyadh,
// 24.713612,46.675296) in simulation mode, or location is switched off.
class SimGeo : public GeoPlatform {
public:
    static constexpr const char *fixText = "24.713612,46.675296";

    // Makes a new one the platform of Geo until the services are reset.
    static std::shared_ptr<SimGeo> install();

    bool servicesEnabled() override { return enabled; }
    Access access() override { return Access::granted; }
    QCoro::Task<Access> requestAccess() override;
    QGeoPositionInfoSource *createSource(QObject *parent) override;

    bool enabled = true;
    int sourcesMade = 0;
};

}
