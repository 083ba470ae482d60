/*
 * Copies a report item's print settings one by one into a PrintDesign, replacing each of the
 * struct's defaults, so the renderer need not know the item.
 */
#include "print/PrintDesign.h"

#include "net/PrintReportItem.h"

PrintDesign PrintDesign::fromItem(const PrintReportItem &item)
{
    PrintDesign design;
    design.orientation = int(item.orientation());
    design.paperSize = item.paperSize();
    design.layoutJson = item.layoutJson();
    design.marginTop = item.marginTop();
    design.marginBottom = item.marginBottom();
    design.marginLeft = item.marginLeft();
    design.marginRight = item.marginRight();
    return design;
}
