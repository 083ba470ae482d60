#pragma once

#include <QStringList>

class FilterCard;
class IcText;
class PickBox;
class QScrollArea;
class QWidget;

// The frame the list screens share: the filter card above
// the grid, the notes a grid body shows, the foot's two texts.
namespace list_layout {

// The filter card with the grid's margins around it, the grid below taking the rest.
QWidget *body(FilterCard *filters, QWidget *grid);
// A grid note at the top of the body.
QWidget *noteBox(IcText *note);
// The foot bar: the count at the start, the other text at the end.
QWidget *foot(IcText *start, IcText *end);
// The parts that are not blank, joined by a spaced dot.
QString dotted(const QStringList &parts);
// A scrolling column standing on the page's own background.
QScrollArea *scrollColumn(const QString &id, QWidget *content);
// Puts the options into the picker when they changed, and shows the selection.
void showOptions(PickBox *picker, const QStringList &options, int selected);

}
