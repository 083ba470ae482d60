/*
 * Forwards jobs and printer queries to one shared spooler, with sends moved to a worker and their
 * failures rethrown to the awaiting caller.
 */
#include "print/WinSpool.h"

#include "print/CupsSpooler.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

// Created on first use; C++ makes that initialisation thread-safe, which matters because workers
// come here too.
RawSpooler &WinSpool::spooler()
{
    static CupsSpooler cups;
    return cups;
}

// Returns the exception as a value, because QtConcurrent would replace a SpoolError with
// QUnhandledException.
std::exception_ptr WinSpool::_send(std::string printer, std::string document, std::string bytes)
{
    try {
        spooler().send(printer, document, bytes);
        return nullptr;
    } catch (...) {
        return std::current_exception();
    }
}

QCoro::Task<> WinSpool::sendRaw(QString printer, QString document, QByteArray bytes)
{
    const std::exception_ptr failure = co_await QtConcurrent::run(
        &WinSpool::_send, printer.toStdString(), document.toStdString(), bytes.toStdString());
    if (failure)
        std::rethrow_exception(failure);
}

QStringList WinSpool::printers()
{
    QStringList names;
    for (const std::string &name : spooler().printers())
        names << QString::fromStdString(name);
    return names;
}

QString WinSpool::defaultPrinter() { return QString::fromStdString(spooler().defaultPrinter()); }
