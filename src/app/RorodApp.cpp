#include "RorodApp.h"

#include "core/L.h"
#include "ui/PageStack.h"
#include "ui/QtTexts.h"
#include "ui/widgets.h"
#include "ui/pages/shell/LoginPage.h"
#include "ui_kit/QelTheme.h"

#include <QApplication>
#include <QVBoxLayout>

std::function<QWidget *()> RorodApp::loginPage = [] { return new LoginPage; };

RorodApp::RorodApp() : stack_(new PageStack(this))
{
    setObjectName(QStringLiteral("rorod.app"));
    setWindowTitle(QString::fromLatin1(title));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(stack_);
    stack_->makeRoot();
    PageStack::loginPage = loginPage;
    applyLanguage();
    applyTheme();
    connect(L::changed(), &LangNotifier::changed, this, &RorodApp::applyLanguage);
    connect(QelTheme::changed(), &ThemeNotifier::changed, this, &RorodApp::applyTheme);
    stack_->resetTo(loginPage ? loginPage() : nullptr);
}

// Pages fix their direction when they are made, so each one is turned here.
void RorodApp::applyLanguage()
{
    QtTexts::use(L::lang());
    setLayoutDirection(L::dir());
    for (QWidget *page : stack_->pages())
        page->setLayoutDirection(L::dir());
}

// Controls read the palette's roles while they paint: a repaint of every one
// below the root, pages behind the top one and open dialogs included, is
// what recolours the screen.
void RorodApp::applyTheme()
{
    QApplication::setPalette(widgets::appTheme());
    update();
    for (QWidget *widget : findChildren<QWidget *>())
        widget->update();
}
