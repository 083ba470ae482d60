/*
 * Wraps a position source and a timer into a request that settles once. Updates, errors and the
 * timeout all end in settle, where the first one wins.
 */
#include "native/FixRequest.h"

#include <QGeoPositionInfoSource>

FixRequest::FixRequest(QGeoPositionInfoSource *source, std::chrono::milliseconds limit)
    : source_(source), limit_(limit)
{
    source_->setParent(this);
    limitTimer_.setSingleShot(true);
    connect(&limitTimer_, &QTimer::timeout, this, [this] { settle(std::nullopt); });
    connect(source_, &QGeoPositionInfoSource::positionUpdated, this, &FixRequest::take);
    connect(source_, &QGeoPositionInfoSource::errorOccurred, this, [this] { settle(std::nullopt); });
}

void FixRequest::start()
{
    // Our own timer bounds the wait: a source may never answer at all.
    limitTimer_.start(limit_);
    source_->requestUpdate(int(limit_.count()));
}

void FixRequest::take(const QGeoPositionInfo &info)
{
    // An invalid position is ignored and the wait goes on until the limit.
    if (info.isValid() && info.coordinate().isValid())
        settle(info.coordinate());
}

void FixRequest::settle(std::optional<QGeoCoordinate> coordinate)
{
    if (settled_)
        return;
    // The state is complete before the signal goes out, so listeners can read the coordinate at
    // once.
    settled_ = true;
    coordinate_ = coordinate;
    limitTimer_.stop();
    source_->stopUpdates();
    emit settledNow();
}
