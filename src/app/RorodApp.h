#pragma once

#include <QWidget>
#include <functional>

class PageStack;

// The root of the running application: the root page stack, whose first page
// is the login page, in the interface language and direction (with Qt's own
// texts), recoloured as a whole when the palette changes.
class RorodApp : public QWidget {
    Q_OBJECT
public:
    static constexpr auto title = "Qel Didov";

    RorodApp();

    PageStack *stack() const { return stack_; }

    // Makes the login page: the root's first page and the end of every return
    // to login. It makes the login screen; while this is empty the root starts
    // with no page. Tests put a stand-in page of their own here.
    static std::function<QWidget *()> loginPage;

private:
    void applyLanguage();
    void applyTheme();

    PageStack *stack_;
};
