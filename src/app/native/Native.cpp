/*
 * Asks the print channel to connect the printer and sorts the reply: nothing becomes an empty map,
 * a map is returned, and another type raises TypeError.
 */
#include "native/Native.h"

#include "core/Errors.h"
#include "native/NativeChannel.h"

QCoro::Task<QVariantMap> Native::sunmiConnect()
{
    const QVariant reply = co_await NativeChannel::invoke(printChannel, QStringLiteral("sunmiConnect"));
    if (!reply.isValid() || reply.isNull())
        co_return QVariantMap();
    if (reply.typeId() == QMetaType::QVariantMap || reply.typeId() == QMetaType::QVariantHash)
        co_return reply.toMap();
    throw TypeError(QStringLiteral("sunmiConnect answered a %1, not a map").arg(reply.typeName()));
}
