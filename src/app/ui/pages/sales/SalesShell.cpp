/*
 * Rethrows a caught failure into typed handlers to get its text, and signs out before the login
 * route takes the page over.
 */
#include "ui/pages/sales/SalesShell.h"

#include "core/SafeText.h"
#include "data/OfflineDataMissing.h"
#include "session/AppSession.h"

QString SalesShell::errorText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const OfflineDataMissing &missing) {
        return missing.text();
    } catch (const std::exception &error) {
        return SafeText::clean(QString::fromUtf8(error.what()));
    } catch (...) {
        return QString();
    }
}

void SalesShell::goLogin(QWidget *context)
{
    AppSession::signOut();
    // With no route set the session still ends, but no page is opened.
    if (loginRoute)
        loginRoute(context);
}
