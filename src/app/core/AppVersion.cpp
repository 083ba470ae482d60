/*
 * Returns two build macros as strings; both must be string literals.
 */
#include "core/AppVersion.h"

QString AppVersion::version() { return QStringLiteral(QEL_VERSION); }

QString AppVersion::buildNumber() { return QStringLiteral(QEL_BUILD_NUMBER); }
