/*
 * Splits the version at its dots and joins what remains after trimming.
 */
#include "session/UpdateService.h"

#include <QStringList>

QString UpdateService::visible(const QString &version)
{
    QStringList parts = version.split(u'.');
    while (parts.size() > 2 && parts.last() == u"0")
        parts.removeLast();
    return parts.join(u'.');
}
