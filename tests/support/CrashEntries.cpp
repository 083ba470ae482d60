/*
 * Picks the crash entries out of the net log by their path prefix and strips it.
 */
#include "support/CrashEntries.h"

#include "net/NetLog.h"

namespace test_support {

QStringList crashLabels()
{
    const QString prefix = QStringLiteral("crash/");
    QStringList labels;
    for (const NetLogEntry &entry : NetLog::snapshot()) {
        if (entry.path.startsWith(prefix))
            labels << entry.path.mid(prefix.size());
    }
    return labels;
}

}
