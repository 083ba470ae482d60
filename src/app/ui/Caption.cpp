#include "ui/Caption.h"

#include "ui_kit/C.h"
#include "ui_kit/T.h"

Caption::Caption(const QString &text, ColorRole color, QWidget *parent)
    : IcText(text, Look{.style = [color] { return T::reg(12, color ? color() : C::muted()); }}, parent)
{
}
