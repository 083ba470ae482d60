/*
 * Builds the exception from an application text, which what() returns in UTF-8.
 */
#include "net/SessionLost.h"

#include "core/L.h"

SessionLost::SessionLost() : std::runtime_error(L::t(QStringLiteral("svc.sessionLost")).toStdString()) {}
