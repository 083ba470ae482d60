#pragma once

class QWidget;

namespace look_back {

// The back action of the look pages: closes the page unless nothing is under it.
void leave(QWidget *page);

}
