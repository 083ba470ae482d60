#pragma once

class QListView;

namespace card_list {

// Sets a list view up to show painted cards of one height: no frame, no selection, reached by
// Tab, scrolled by the pixel, hover tracked, repainted when the look changes and laid out
// again when the language does (the cards' texts are read at each paint).
void setUp(QListView *view);

}
