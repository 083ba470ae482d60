/*
 * Returns the address that the build defines as a string-literal macro.
 */
#include "core/CloudUrl.h"

QString CloudUrl::text() { return QStringLiteral(QEL_CLOUD_URL); }
