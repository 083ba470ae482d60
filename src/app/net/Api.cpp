#include "net/Api.h"

#include "data/Settings.h"

QString Api::mode() { return Settings::str(QStringLiteral("ConnMode"), QStringLiteral("cloud")); }

bool Api::isLocalMode() { return mode() == QLatin1String("local"); }
