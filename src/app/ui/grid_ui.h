#pragma once

#include "ui_kit/Roles.h"

#include <QString>
#include <optional>

class IcText;
class QWidget;

// Small pieces of the list screens' grids.
namespace grid_ui {

// A head cell: bold 11.5 at line height 1.15, at most 2 lines, centred or at
// the start (the first, descriptive column); amount columns pass a HeadInk role.
IcText *headCell(const QString &text, bool center = true, ColorRole color = {});

// The note a grid body shows when it has no rows: muted 12.5, centred at the
// top of the body, carrying the identifier (screens pass the text's key).
IcText *emptyNote(const QString &text, const QString &id, int margin = 24);

// The total of a foot bar: bold 12.5 in the ink, one line.
IcText *footTotal(const QString &text, const QString &id);

// The count of a foot bar: regular 11.5 in the muted colour, one line.
IcText *footCount(const QString &text, const QString &id);

struct Shown {
    QString text;
    bool dash = false;
};

// A zero amount reads as a dash ("—"), which callers draw muted, never bold.
Shown dashIfZero(const std::optional<QString> &text);

// The return to login when the session is lost: the session is cleared, and
// when the screen is still on a page stack, the login page becomes the only
// page there, so back cannot reach the lost session's screens. Pass the
// screen's QPointer: a closed screen (null) only clears the session.
void goLogin(QWidget *context);

}
