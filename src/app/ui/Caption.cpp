/*
 * Passes its base a function that builds the text style, so the colour is looked up whenever that
 * function is called and not fixed at construction.
 */
#include "ui/Caption.h"

#include "ui_kit/C.h"
#include "ui_kit/T.h"

#include <QVBoxLayout>

Caption::Caption(const QString &text, ColorRole color, QWidget *parent)
    : IcText(text, Look{.style = [color] { return T::reg(12, color ? color() : C::muted()); }}, parent)
{
}

QWidget *Caption::over(const QString &caption, QWidget *control) { return over(new Caption(caption), control); }

// The layout makes both widgets children of the box; the box itself has no parent yet, so the
// caller must place it.
QWidget *Caption::over(QWidget *caption, QWidget *control)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(caption);
    column->addWidget(control);
    return box;
}
