#pragma once

// The rounding of all money arithmetic: `digits` decimals on the scaled
// double, halves away from zero, with no epsilon (1.005 gives 1.0, since
// 1.005 × 100 is 100.49999999999999). The report formats and the data
// service both round with it.
namespace rounding {

double awayFromZero(double value, int digits);

}
