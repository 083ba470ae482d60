/*
 * Holds the default handlers for service failures, which format an error and write it to the debug
 * output. resetForTest() restores these defaults, not null, so the hooks stay callable.
 */
#include "core/CrashHooks.h"

#include <QDebug>
#include <typeinfo>

QString CrashHooks::describeByDefault(std::exception_ptr error)
{
    if (!error)
        return QStringLiteral("?");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        // The type name is left as typeid gives it, not demangled.
        return (QString::fromUtf8(typeid(e).name()) + ": " + QString::fromUtf8(e.what())).trimmed().left(600);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void CrashHooks::logByDefault(std::exception_ptr error, const QString &origin)
{
    qWarning().noquote() << origin << describeByDefault(error);
}

void CrashHooks::resetForTest()
{
    describe = &describeByDefault;
    log = &logByDefault;
    report = &logByDefault;
}
