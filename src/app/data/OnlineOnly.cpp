/*
 * what() keeps the message looked up at construction, while text() looks it up again.
 */
#include "data/OnlineOnly.h"

#include "core/L.h"

OnlineOnly::OnlineOnly() : std::runtime_error(L::t(QStringLiteral("svc.onlineOnly")).toStdString()) {}

QString OnlineOnly::text() const { return L::t(QStringLiteral("svc.onlineOnly")); }
