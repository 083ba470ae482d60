#pragma once

#include "ui/pages/shell/StartFailedPage.h"

#include <QWidget>

// The root shown instead of the application when the start failed: only the
// start-failure page, in the language L holds and the current palette (Qt's
// default palette when that cannot be made). It has no root page stack, so
// neither the crash notice nor the sync messages show while it is up.
class StartFailedApp : public QWidget {
    Q_OBJECT
public:
    StartFailedApp(std::exception_ptr error, StartFailedPage::Retry retry);

    StartFailedPage *page() const { return page_; }

private:
    StartFailedPage *page_;
};
