#pragma once

#include <QImage>
#include <QRect>
#include <QString>

class QWidget;

namespace test_support {

// Prepares the look of a screen test: pins the kit's fonts, sets the language
// (and with it the layout direction) and makes the palette current. The
// language is a stored setting, so call it inside a TempDataDir.
void useLook(const QString &lang, const QString &paletteId);

// The widget as the user sees it, laid out and painted offscreen.
QImage grabShot(QWidget *widget);

// Where the widget's drawing lies: the bounds of its pixels that differ from
// its top-left corner's; null when it draws nothing on its ground.
QRect inkRect(QWidget *widget);

// Saves grabShot(widget) as $QEL_ARTIFACTS/<name>.png when that is set;
// returns the path written, or empty.
QString saveShot(QWidget *widget, const QString &name);

}
