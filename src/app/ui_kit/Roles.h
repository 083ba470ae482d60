#pragma once

#include "ui_kit/TextStyle.h"

#include <functional>

// How a control asks for a colour or a text style: called at every paint, so
// what it reads from C and T follows a palette change without a rebuild.
// Pass a role getter (&C::muted) or a lambda ([] { return T::bold(16); }).
using ColorRole = std::function<QColor()>;
using StyleRole = std::function<TextStyle()>;
