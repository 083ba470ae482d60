/*
 * Replaces the platform's location service with one that replays a recorded file. Access is
 * granted at once, and each source made reads the recording from its start.
 */
#include "support/SimGeo.h"

#include "native/Geo.h"
#include "support/Fixtures.h"

#include <QFile>
#include <QNmeaPositionInfoSource>

namespace test_support {

std::shared_ptr<SimGeo> SimGeo::install()
{
    auto platform = std::make_shared<SimGeo>();
    Geo::usePlatformForTest(platform);
    return platform;
}

QCoro::Task<GeoPlatform::Access> SimGeo::requestAccess() { co_return Access::granted; }

QGeoPositionInfoSource *SimGeo::createSource(QObject *parent)
{
    // Counts attempts, so one whose recording fails to open is included.
    ++sourcesMade;
    auto *source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode, parent);
    // The source is the file's parent, so deleting the source also frees the file.
    auto *file = new QFile(fixture(QStringLiteral("native"), QStringLiteral("riyadh.nmea")), source);
    if (!file->open(QIODevice::ReadOnly)) {
        delete source;
        return nullptr;
    }
    source->setDevice(file);
    return source;
}

}
