#pragma once

#include <QString>
#include <exception>
#include <functional>

class QWidget;

// Where the sales screens meet the application shell: the text of a failure
// and the way back to the login page on a lost session. One place, so the
// shell's own error texts and navigation take over here alone.
class SalesShell {
public:
    static QString errorText(std::exception_ptr failure);
    // Clears the session, then hands the page to the shell's return to the login page.
    static void goLogin(QWidget *context);

    static inline std::function<void(QWidget *)> loginRoute;
};
