/*
 * Replaces the geometry and painting of scroll bars and hands other controls to the style beneath.
 * pixelMetric gives the thickness, subControlRect the parts and drawComplexControl the picture.
 * The last two both take the handle from handleRect, so the handle that is drawn and the one
 * reported to Qt agree.
 */
#include "ui_kit/KitStyle.h"

#include "ui_kit/C.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionSlider>

namespace {

const QStyleOptionSlider *asBar(const QStyleOptionComplex *option)
{
    // Null when the option is of another type; callers then fall back to the base style.
    return qstyleoption_cast<const QStyleOptionSlider *>(option);
}

// The handle's place along the whole groove: the arrows take no room.
QRect handleRect(const QStyleOptionSlider &bar)
{
    const bool across = bar.orientation == Qt::Horizontal;
    const int length = across ? bar.rect.width() : bar.rect.height();
    const int range = bar.maximum - bar.minimum;
    // Without a range there is nothing to scroll, and the handle fills the groove.
    int size = length;
    // The handle's share is the page's share of the whole content: 400 pixels with a range of 900
    // and a page of 100 give 400 * 100 / 1000 = 40. A page of 50 would give 21 and is raised to
    // 32. The product is taken in 64 bits because a long document's page times the length can
    // exceed an int.
    if (range > 0)
        size = std::max(KitStyle::handleMin, int(qint64(length) * bar.pageStep / (range + bar.pageStep)));
    // A bar shorter than the minimum handle would otherwise get a handle longer than itself and a
    // negative travel below.
    size = std::min(size, length);
    // The handle travels over what it leaves free: 360 of 400 pixels for a handle of 40.
    const int start =
        QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition, length - size, bar.upsideDown);
    // Mirrors within the bar: at the start of a 400-pixel bar, a handle of 40 lies at x 0, or at
    // 360 in right-to-left.
    if (across)
        return QStyle::visualRect(bar.direction, bar.rect, {bar.rect.x() + start, bar.rect.y(), size, bar.rect.height()});
    return {bar.rect.x(), bar.rect.y() + start, bar.rect.width(), size};
}

QRect pageRect(const QStyleOptionSlider &bar, bool before)
{
    // The pages are what the handle leaves over. QRect's bottom() and right() name the last pixel
    // inside, hence the + 1 below: a handle on pixels 180 to 219 of 400 leaves 0 to 179 and 220 to
    // 399.
    const QRect handle = handleRect(bar);
    if (bar.orientation == Qt::Vertical)
        return before ? QRect(bar.rect.x(), bar.rect.y(), bar.rect.width(), handle.y() - bar.rect.y())
                      : QRect(bar.rect.x(), handle.bottom() + 1, bar.rect.width(), bar.rect.bottom() - handle.bottom());
    const QRect left(bar.rect.x(), bar.rect.y(), handle.x() - bar.rect.x(), bar.rect.height());
    const QRect right(handle.right() + 1, bar.rect.y(), bar.rect.right() - handle.right(), bar.rect.height());
    const bool mirrored = bar.direction == Qt::RightToLeft;
    // The page before the handle is on the left, unless the direction is mirrored; then the two
    // swap.
    return before != mirrored ? left : right;
}

void drawRounded(QPainter *painter, const QRectF &rect, const QColor &color)
{
    const qreal radius = std::min(rect.width(), rect.height()) / 2;
    painter->setBrush(color);
    painter->drawRoundedRect(rect, radius, radius);
}

}

void KitStyle::install()
{
    // The check keeps a repeated call from replacing the style. QApplication takes ownership of
    // the new one.
    if (!dynamic_cast<KitStyle *>(QApplication::style()))
        QApplication::setStyle(new KitStyle);
}

int KitStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return barWidth;
    case PM_ScrollBarSliderMin:
        return handleMin;
    case PM_ScrollView_ScrollBarSpacing:
    // With no gap and no overlap the bar gets a strip of its own beside the content instead of
    // covering it.
    case PM_ScrollView_ScrollBarOverlap:
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

// An underlined shortcut letter splits an Arabic word where it falls, so the
// letters no longer join (Qt's Arabic texts mark one in most words). As on
// Windows, shortcuts still work with Alt; they are just not underlined. Nor do
// Qt's dialog buttons get icons: beside one, a right-to-left label is cut.
int KitStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                        QStyleHintReturn *returnData) const
{
    if (hint == SH_UnderlineShortcut || hint == SH_DialogButtonBox_ButtonsHaveIcons)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QRect KitStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl part,
                               const QWidget *widget) const
{
    const QStyleOptionSlider *bar = control == CC_ScrollBar ? asBar(option) : nullptr;
    if (!bar)
        return QProxyStyle::subControlRect(control, option, part, widget);
    switch (part) {
    case SC_ScrollBarGroove:
        return bar->rect;
    case SC_ScrollBarSlider:
        return handleRect(*bar);
    case SC_ScrollBarSubPage:
        return pageRect(*bar, true);
    case SC_ScrollBarAddPage:
        return pageRect(*bar, false);
    default:
        // The arrows and the first/last buttons have no room.
        return {};
    }
}

void KitStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                  const QWidget *widget) const
{
    const QStyleOptionSlider *bar = control == CC_ScrollBar ? asBar(option) : nullptr;
    if (!bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    // Of the 8-pixel thickness 5 are painted, with a radius of 2.5; the rest still belongs to the
    // bar.
    const QRectF inset = QRectF(bar->rect).adjusted(1.5, 1.5, -1.5, -1.5);
    drawRounded(painter, inset, C::line());
    // Without a range only the track is drawn, though handleRect would return the full length.
    if (bar->maximum > bar->minimum)
        drawRounded(painter, QRectF(handleRect(*bar)).adjusted(1.5, 1.5, -1.5, -1.5), C::muted());
    painter->restore();
}
