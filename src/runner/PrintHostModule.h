#pragma once

#include "runner/PrintHostFactory.h"

#include <QObject>

// The entry of the print host's module: it makes WinPrintHost objects.
class PrintHostModule : public QObject, public PrintHostFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PrintHostFactory_iid)
    Q_INTERFACES(PrintHostFactory)
public:
    QObject *Make(QWidget *owner, QObject *parent) override;
    void SetServerAddress(QObject *host, const QUrl &server) override;
};
