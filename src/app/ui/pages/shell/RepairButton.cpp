/*
 * Draws the button's content through the base class's label painter, adding an icon and insetting
 * the box equally at both sides.
 */
#include "ui/pages/shell/RepairButton.h"

#include "ui_kit/Sym.h"

RepairButton::RepairButton(const QString &label, const QString &id, QWidget *parent) : LineButton(label, id, parent) {}

void RepairButton::paintContent(QPainter &painter, const QRectF &box, const QColor &content) const
{
    TextPainter label = labelPainter(content);
    label.icon = Sym::handyman;
    const qreal side = sidePadding();
    label.paint(painter, box.adjusted(side, 0, -side, 0));
}
