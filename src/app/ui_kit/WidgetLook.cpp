/*
 * Each function changes a copy of the palette it is given and returns it, leaving other roles as
 * they came. The colours are stored as they are at the call, so a palette must be built and set
 * again after a theme change.
 */
#include "ui_kit/WidgetLook.h"

#include "ui_kit/C.h"

QPalette WidgetLook::editor(QPalette palette, const QColor &text, const QColor &hint)
{
    // Lets the frame painted behind the editor show through.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::PlaceholderText, hint);
    palette.setColor(QPalette::Highlight, C::accent());
    palette.setColor(QPalette::HighlightedText, C::onAccent());
    return palette;
}

QPalette WidgetLook::surface(QPalette palette)
{
    // setColor without a group covers active, inactive and disabled alike.
    for (const QPalette::ColorRole ground : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(ground, C::coat());
    for (const QPalette::ColorRole text : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(text, C::ink());
    palette.setColor(QPalette::AlternateBase, C::coatShade());
    palette.setColor(QPalette::Highlight, C::accent());
    palette.setColor(QPalette::HighlightedText, C::onAccent());
    return palette;
}
