#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPointF>
#include <QString>

// Media a service visit uploads: the customer's signature as a PNG and
// photos shrunk to JPEG. Keeps no state.
class SrvMedia {
public:
    // Points in the pad's logical pixels, in drawing order.
    using Stroke = QList<QPointF>;

    // Base64 of a PNG twice the pad's size. Raises MediaError when no image
    // can be made.
    static QCoro::Task<QString> exportSignPng(QList<Stroke> strokes, double padWidth,
                                              double padHeight);

    // JPEG bytes with the longest side at most 1600, upright; the input bytes
    // when they are no image or cannot be re-encoded. The work runs on a
    // short-lived worker thread.
    static QCoro::Task<QByteArray> compressPhoto(QByteArray bytes);

private:
    static QByteArray _compress(QByteArray bytes, int longestSide, int quality);
};
