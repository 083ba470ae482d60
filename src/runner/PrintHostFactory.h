#pragma once

#include <QObject>
#include <QtPlugin>

class QUrl;
class QWidget;

// What the print host's module gives the program that loads it: hosts made on
// demand and told the company server's address. The program itself links no
// browser; only the module does.
class PrintHostFactory {
public:
    virtual ~PrintHostFactory() = default;

    // A host answering the print channel, its dialogs over `owner`.
    virtual QObject *Make(QWidget *owner, QObject *parent) = 0;
    virtual void SetServerAddress(QObject *host, const QUrl &server) = 0;
};

#define PrintHostFactory_iid "com.orvanesoft.didov.PrintHostFactory/1"
Q_DECLARE_INTERFACE(PrintHostFactory, PrintHostFactory_iid)
