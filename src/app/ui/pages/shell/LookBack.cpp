/*
 * Pops a page only when its stack holds at least two.
 */
#include "ui/pages/shell/LookBack.h"

#include "ui/PageStack.h"
#include "ui/widgets.h"

void look_back::leave(QWidget *page)
{
    const PageStack *stack = PageStack::of(page);
    if (stack && stack->pages().size() > 1)
        widgets::pop(page);
}
