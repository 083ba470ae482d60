/*
 * Builds the failure screen: texts, palette and direction are set before its single page is made
 * with the error and the retry.
 */
#include "StartFailedApp.h"

#include "core/L.h"
#include "ui/QtTexts.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Must not let a palette error out: startApp() makes this screen outside its try block, so the
// start failure would go unshown.
void applyTheme()
{
    try {
        QApplication::setPalette(widgets::appTheme());
    } catch (...) {
        QApplication::setPalette(QApplication::style()->standardPalette());
    }
}

}

StartFailedApp::StartFailedApp(std::exception_ptr error, StartFailedPage::Retry retry)
{
    setObjectName(QStringLiteral("start.app"));
    setWindowTitle(QStringLiteral("Qel Didov"));
    QtTexts::use(L::lang());
    applyTheme();
    setLayoutDirection(L::dir());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    page_ = new StartFailedPage(error, std::move(retry), this);
    column->addWidget(page_);
}
