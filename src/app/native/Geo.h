#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

class GeoPlatform;

// One location fix for the visit log and the service visits, and its text.
class Geo {
public:
    struct Fix {
        double latitude = 0;
        double longitude = 0;
    };

    // Nothing when location is off or refused, on any platform error, and
    // when no position came within the limit. Never raises.
    static QCoro::Task<std::optional<Fix>> locate(std::chrono::milliseconds limit);
    // The real question is asked inside locate().
    static QCoro::Task<bool> permission();
    // "lat,lng" with at most six decimals, trailing zeros dropped.
    static QString text(const Fix &fix);

    static void usePlatformForTest(std::shared_ptr<GeoPlatform> platform);
    static void resetForTest();

private:
    static std::shared_ptr<GeoPlatform> &platform();
    static QCoro::Task<std::optional<Fix>> locateOn(std::shared_ptr<GeoPlatform> platform,
                                                    std::chrono::milliseconds limit);
};
