#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QRectF>
#include <optional>

class QPainter;

// The pictures of catalogue items and cart lines: thumbnail bytes decoded once and
// kept in the pixmap cache, drawn whole inside a box; the item symbol without one.
class CatalogPicture {
public:
    static QPixmap of(const std::optional<QByteArray> &bytes);
    static void paintFitted(QPainter &painter, const QRectF &box, const QPixmap &picture);
    static void paintPlaceholder(QPainter &painter, const QRectF &box, qreal symbolSize);
};
