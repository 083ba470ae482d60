#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

// Where the print dialog goes: centred on the main window, then pulled into
// the screen's work area (right and bottom first, so a dialog larger than the
// work area keeps its left and top edges inside it).
class DialogPlacement {
public:
    static QPoint Position(const QRect &owner, const QSize &dialog, const std::optional<QRect> &workArea);
};
