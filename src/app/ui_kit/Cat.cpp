#include "ui_kit/Cat.h"

#include "ui_kit/C.h"
#include "ui_kit/PicColors.h"
#include "ui_kit/QelPalette.h"
#include "ui_kit/QelTheme.h"

#include <cmath>

namespace {

// The colour at this opacity laid over an opaque ground (source-over).
QColor over(const QColor &color, double opacity, const QColor &ground)
{
    const auto mix = [&](int c, int g) { return int(std::lround(c * opacity + g * (1 - opacity))); };
    return QColor(mix(color.red(), ground.red()), mix(color.green(), ground.green()),
                  mix(color.blue(), ground.blue()));
}

}

QColor Cat::soft(int category)
{
    const QColor strong = PicColors::base(category);
    if (QelTheme::current().dark)
        return over(strong, 0.18, C::coat());
    return over(strong, 0.11, C::white());
}
