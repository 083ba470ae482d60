/*
 * Builds a new, parentless page on each call and leaves it to the caller to own; the header takes
 * the user and store names as they are at that moment, so later session changes do not reach it.
 */
#include "ui/pages/shell/HomeRoute.h"

#include "core/L.h"
#include "session/AppSession.h"
#include "ui/PageHeader.h"
#include "ui/RorodPage.h"

QWidget *HomeRoute::make()
{
    auto *page = new RorodPage;
    page->setObjectName(QStringLiteral("main"));
    page->setHeader(new PageHeader({.title = L::t(QStringLiteral("login.appTitle")),
                                    .subtitle = AppSession::user().name() + QStringLiteral(" · ") + AppSession::user().storeName(),
                                    .badge = true}));
    return page;
}
