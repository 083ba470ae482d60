/*
 * Builds a borderless rounded card whose content layout has a fixed spacing of 10.
 */
#include "ui/FilterCard.h"

#include <QVBoxLayout>

FilterCard::FilterCard(qreal spacing, QWidget *parent)
    : RorodCard(Shape{.spacing = spacing, .borderWidth = 0, .radius = 16}, parent)
{
    content()->setSpacing(10);
}
