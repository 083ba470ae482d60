/*
 * Lays a category's base colour thinly over a ground: the coat in dark themes, white in the
 * others.
 */
#include "ui_kit/Cat.h"

#include "ui_kit/C.h"
#include "ui_kit/PicColors.h"
#include "ui_kit/QelPalette.h"
#include "ui_kit/QelTheme.h"


QColor Cat::soft(int category)
{
    const QColor strong = PicColors::base(category);
    if (QelTheme::current().dark)
        return C::over(strong, 0.18, C::coat());
    return C::over(strong, 0.11, C::white());
}
