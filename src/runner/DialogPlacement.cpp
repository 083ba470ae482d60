/*
 * Computes the dialog's top-left corner from the rectangles alone; without a work area the centred
 * spot stands, even if it is off screen.
 */
#include "runner/DialogPlacement.h"

QPoint DialogPlacement::Position(const QRect &owner, const QSize &dialog, const std::optional<QRect> &workArea)
{
    int left = owner.left() + (owner.width() - dialog.width()) / 2;
    int top = owner.top() + (owner.height() - dialog.height()) / 2;
    if (workArea) {
        // Left plus width, as QRect::right() is one less: left 0 and width 1920 give 1920.
        const int right = workArea->left() + workArea->width();
        const int bottom = workArea->top() + workArea->height();
        if (left + dialog.width() > right)
            left = right - dialog.width();
        if (top + dialog.height() > bottom)
            top = bottom - dialog.height();
        if (left < workArea->left())
            left = workArea->left();
        if (top < workArea->top())
            top = workArea->top();
    }
    return {left, top};
}
