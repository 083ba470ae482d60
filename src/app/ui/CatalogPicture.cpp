/*
 * Turns thumbnail bytes into pixmaps and paints them, or a symbol in their place. Decoded pixmaps
 * go to the application-wide QPixmapCache, which may drop them at any time; a dropped one is
 * simply decoded again. Both paint methods restore the painter's state.
 */
#include "ui/CatalogPicture.h"

#include "ui_kit/C.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"

#include <QPainter>
#include <QPixmapCache>

namespace {

// Thumbnails are small, so hashing their bytes at each paint costs less than decoding them.
QString cacheKey(const QByteArray &bytes)
{
    // The byte count joins the hash, so two thumbnails share a key only when both agree.
    return QStringLiteral("catalog-thumb:%1:%2").arg(qHash(bytes), 0, 16).arg(bytes.size());
}

}

QPixmap CatalogPicture::of(const std::optional<QByteArray> &bytes)
{
    if (!bytes || bytes->isEmpty())
        return {};
    const QString key = cacheKey(*bytes);
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;
    // Bytes that do not decode give a null pixmap, and nothing is stored for them.
    if (!picture.loadFromData(*bytes))
        return {};
    QPixmapCache::insert(key, picture);
    return picture;
}

void CatalogPicture::paintFitted(QPainter &painter, const QRectF &box, const QPixmap &picture)
{
    // Keeps the proportions and scales up as well as down: 144 by 72 in a box of 48 by 48 becomes
    // 48 by 24, with 12 free above and below.
    const QSizeF fitted = QSizeF(picture.size()).scaled(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, picture, QRectF(picture.rect()));
    painter.restore();
}

void CatalogPicture::paintPlaceholder(QPainter &painter, const QRectF &box, qreal symbolSize)
{
    const TextStyle glyph = T::symbol(symbolSize, C::lineStrong());
    painter.save();
    painter.setFont(glyph.font);
    painter.setPen(glyph.color);
    const char32_t symbol = Sym::package;
    painter.drawText(box, Qt::AlignCenter, QString::fromUcs4(&symbol, 1));
    painter.restore();
}
