/*
 * Once a handler is installed, notify() delivers events inside a try block. The stack it passes on
 * is that of the catch, as the throwing frames are already unwound.
 */
#include "RorodApplication.h"

#include "core/StackTrace.h"

RorodApplication::RorodApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool RorodApplication::notify(QObject *receiver, QEvent *event)
{
    if (!toolkitError)
        return QApplication::notify(receiver, event);
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        toolkitError(std::current_exception(), StackTrace::capture().text());
        return false;
    }
}
