#include "StartSteps.h"

#include "core/AppVersion.h"
#include "net/Api.h"
#include "net/NetLog.h"

void StartSteps::applyBuildNumber()
{
    try {
        Api::buildNumber = AppVersion::buildNumber();
    } catch (...) {
        Api::buildNumber.clear();
    }
}

void StartSteps::installNetLogBase()
{
    NetLog::base = [] { return Api::isLocalMode() ? QStringLiteral("local") : QStringLiteral("cloud"); };
}
