#pragma once

class QLayout;

// Takes every item out of the layout and deletes it with its widget, and the
// widgets of the layouts inside it.
void emptyLayout(QLayout *layout);
// The same, but the widgets are hidden and deleted later: one being emptied
// away may still be in its own signal.
void emptyLayoutLater(QLayout *layout);
