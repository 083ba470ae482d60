#include "runner/PrintHostModule.h"

#include "runner/PrintHostAddress.h"
#include "runner/WinPrintHost.h"

#include <QWebEngineUrlScheme>

QObject *PrintHostModule::Make(QWidget *owner, QObject *parent)
{
    // Loaded after the application object: the scheme still has to come before
    // the first profile. A process that linked the host registered it already.
    if (QWebEngineUrlScheme::schemeByName(PrintHostAddress::scheme).name().isEmpty())
        PrintHostAddress::RegisterScheme();
    return new WinPrintHost(owner, parent);
}

void PrintHostModule::SetServerAddress(QObject *host, const QUrl &server)
{
    if (auto *printHost = qobject_cast<WinPrintHost *>(host))
        printHost->SetServerAddress(server);
}
