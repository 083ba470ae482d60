#pragma once

#include <QGeoCoordinate>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <optional>

class QGeoPositionInfo;
class QGeoPositionInfoSource;

// One position asked of a source, settled by the first of: a valid position,
// an error of the source, or the time limit passing.
class FixRequest : public QObject {
    Q_OBJECT
public:
    // Takes ownership of the source.
    FixRequest(QGeoPositionInfoSource *source, std::chrono::milliseconds limit);
    void start();
    bool isSettled() const { return settled_; }
    std::optional<QGeoCoordinate> coordinate() const { return coordinate_; }

signals:
    void settledNow();

private:
    void settle(std::optional<QGeoCoordinate> coordinate);
    void take(const QGeoPositionInfo &info);

    QGeoPositionInfoSource *source_;
    std::chrono::milliseconds limit_;
    QTimer limitTimer_;
    bool settled_ = false;
    std::optional<QGeoCoordinate> coordinate_;
};
