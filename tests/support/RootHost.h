#pragma once

#include <QPointer>
#include <QWidget>

namespace test_support {

// A main window for tests, sized as the program's (1280 by 720): it hosts one
// root at a time and, like the program's window, deletes the root it replaces
// once control is back in the event loop (the old root may be the one asking).
class RootHost : public QWidget {
    Q_OBJECT
public:
    RootHost();

    void setRoot(QWidget *root);
    QWidget *root() const { return root_; }

private:
    QPointer<QWidget> root_;
};

}
