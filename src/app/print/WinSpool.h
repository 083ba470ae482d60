#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QStringList>

class RawSpooler;

// Sends finished jobs to a printer as raw data and lists the printers the
// system knows. The send runs on a short-lived worker; the lists are read on
// the calling thread.
class WinSpool {
public:
    static inline const QString receiptDocument = QStringLiteral("Qel Didov");
    static inline const QString testDocument = QStringLiteral("Qel Didov test");

    // Completes when the spooler holds the job; fails with SpoolError.
    static QCoro::Task<> sendRaw(QString printer, QString document, QByteArray bytes);
    static QStringList printers();
    static QString defaultPrinter();

private:
    static RawSpooler &spooler();
    static std::exception_ptr _send(std::string printer, std::string document, std::string bytes);
};
