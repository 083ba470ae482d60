#pragma once

#include <QPalette>

// The palettes handed to Qt's own widgets (editors, drop-down lists,
// calendars), built from the colour roles; the kit paints their frames itself.
class WidgetLook {
public:
    // An editor inside a frame the kit paints: no ground of its own.
    static QPalette editor(QPalette palette, const QColor &text, const QColor &hint);
    // A surface of Qt's own (a list, a calendar) on the card colour.
    static QPalette surface(QPalette palette);
};
