/*
 * Sets up fonts, style, language and palette for a screen, then turns widgets into images to save
 * or measure. Both inkRect() and saveShot() go through grabShot(), so they see the same settled
 * layout.
 */
#include "support/ScreenLook.h"

#include "core/L.h"
#include "support/Artifacts.h"
#include "support/ImageBytes.h"
#include "support/RunTask.h"
#include "ui_kit/KitFonts.h"
#include "ui_kit/KitStyle.h"
#include "ui_kit/QelTheme.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QWidget>
#include <stdexcept>

namespace test_support {

void useLook(const QString &lang, const QString &paletteId)
{
    if (!KitFonts::pin())
        throw std::runtime_error("the kit's fonts did not load");
    KitStyle::install();
    // Must end before the next line, which reads the direction from the language now set.
    runTask(L::setLang(lang));
    QGuiApplication::setLayoutDirection(L::dir());
    QelTheme::use(QelTheme::byId(paletteId));
}

QImage grabShot(QWidget *widget)
{
    widget->ensurePolished();
    // Inner layouts (a scrolled column, a card just opened) settle through posted requests.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (widget->layout())
        widget->layout()->activate();
    return widget->grab().toImage();
}

// Unites one-pixel rectangles: ink at (3,2) and (10,5) alone gives x 3, y 2, width 8, height 4.
// The corner pixel must be bare ground, or the bounds come out wrong.
QRect inkRect(QWidget *widget)
{
    const QImage shot = grabShot(widget);
    const QRgb ground = shot.pixel(0, 0);
    QRect ink;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) != ground)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

QString saveShot(QWidget *widget, const QString &name)
{
    return saveArtifact(name + ".png", imageBytes(grabShot(widget)));
}

}
