#pragma once

class QWidget;

// The page a sign-in opens. Until the home page exists it is a plain page
// under the home page's identifier ("main") that shows who signed in.
class HomeRoute {
public:
    static QWidget *make();
};
