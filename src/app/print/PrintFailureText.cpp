/*
 * Sorts a print error by its code into one of three translated sentences: host missing, host too
 * slow, or preparation failed for every remaining code, the engine's own included.
 */
#include "print/PrintFailureText.h"

#include "core/L.h"
#include "native/MethodChannel.h"
#include "print/PrintError.h"

QString PrintFailureText::of(const PrintError &error)
{
    const QString &code = error.code();
    // No browser, or no host to make one.
    if (code == QLatin1String("no_webview") || code == QLatin1String("no_handler"))
        return L::t(QStringLiteral("prn.hostDown"));
    if (code == QLatin1String(MethodChannel::timeoutCode) || code == QLatin1String("expired"))
        return L::t(QStringLiteral("prn.hostSlow"));
    return L::t(QStringLiteral("prn.prepFail"));
}
