#include "core/Rounding.h"

#include <algorithm>
#include <cmath>

double rounding::awayFromZero(double value, int digits)
{
    // Beyond 10^308 the scale is infinite anyway; the cap only bounds the loop.
    double scale = 1.0;
    for (int i = 0; i < std::min(digits, 400); ++i)
        scale *= 10.0;
    const double s = value * scale;
    double t = std::trunc(s);
    const double f = s - t;
    if (f != 0 && std::fabs(f) >= 0.5)
        t += std::signbit(s) ? -1.0 : 1.0;
    return t / scale;
}
