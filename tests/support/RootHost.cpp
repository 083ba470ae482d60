/*
 * Shows one root widget at a time in a margin-free column; a replaced root is hidden first, then
 * deleted later.
 */
#include "support/RootHost.h"

#include <QVBoxLayout>

namespace test_support {

RootHost::RootHost()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    resize(1280, 720);
}

void RootHost::setRoot(QWidget *root)
{
    if (root_) {
        root_->hide();
        root_->deleteLater();
    }
    root_ = root;
    layout()->addWidget(root);
    root->show();
}

}
