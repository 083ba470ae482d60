#pragma once

#include <QStyle>

class QListView;
class QPainter;
class QPainterPath;

namespace card_list {

// Sets a list view up to show painted cards of one height: no frame, no selection, reached by
// Tab, scrolled by the pixel, hover tracked, repainted when the look changes and laid out
// again when the language does (the cards' texts are read at each paint).
void setUp(QListView *view);
// A card's ground: its coat, a faint hover shade, its outline and the focus ring.
void paintGround(QPainter &p, const QPainterPath &shape, QStyle::State state);

}
