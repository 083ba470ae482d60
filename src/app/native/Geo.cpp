/*
 * Obtains one position through a replaceable platform object and formats it as text. locate turns
 * every exception into an empty result, while locateOn checks the services, then the permission,
 * and only then creates a source and waits on a FixRequest.
 */
#include "native/Geo.h"

#include "core/Fmt.h"
#include "core/NextSignal.h"
#include "native/FixRequest.h"
#include "native/QtGeoPlatform.h"

#include <QGeoPositionInfoSource>

std::shared_ptr<GeoPlatform> &Geo::platform()
{
    static std::shared_ptr<GeoPlatform> current = std::make_shared<QtGeoPlatform>();
    return current;
}

void Geo::usePlatformForTest(std::shared_ptr<GeoPlatform> replacement) { platform() = std::move(replacement); }

void Geo::resetForTest() { platform() = std::make_shared<QtGeoPlatform>(); }

QCoro::Task<bool> Geo::permission() { co_return true; }

QCoro::Task<std::optional<Geo::Fix>> Geo::locate(std::chrono::milliseconds limit)
{
    try {
        co_return co_await locateOn(platform(), limit);
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<Geo::Fix>> Geo::locateOn(std::shared_ptr<GeoPlatform> on, std::chrono::milliseconds limit)
{
    if (!on->servicesEnabled())
        co_return std::nullopt;
    GeoPlatform::Access access = on->access();
    // Only a plain denial leads to a question; deniedForever ends below without asking.
    if (access == GeoPlatform::Access::denied)
        access = co_await on->requestAccess();
    if (access != GeoPlatform::Access::granted)
        co_return std::nullopt;
    QGeoPositionInfoSource *source = on->createSource(nullptr);
    if (!source)
        co_return std::nullopt;
    // The toolkit has no accuracy levels; any method may serve a fix.
    source->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
    FixRequest request(source, limit);
    request.start();
    // The source may answer inside start(), and waiting for a signal that has already been sent
    // would never end.
    if (!request.isSettled())
        co_await NextSignal(&request, &FixRequest::settledNow);
    const auto coordinate = request.coordinate();
    if (!coordinate)
        co_return std::nullopt;
    co_return Fix{coordinate->latitude(), coordinate->longitude()};
}

// Latitude 52.5 and longitude 13.25 give "52.5,13.25".
QString Geo::text(const Fix &fix) { return Fmt::upTo(fix.latitude, 6) + "," + Fmt::upTo(fix.longitude, 6); }
