#pragma once

class QListView;

// The look of the painted row lists: fixed-height rows that are tapped, never
// selected or edited in place, scrolled by the pixel and standing on the card.
void listViewLook(QListView *view);
