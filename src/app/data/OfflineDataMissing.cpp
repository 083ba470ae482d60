/*
 * Formats the what() text from title_ before that is moved into title; text() formats it again.
 */
#include "data/OfflineDataMissing.h"

#include "core/L.h"

OfflineDataMissing::OfflineDataMissing(QString title_)
    : std::runtime_error(L::f(QStringLiteral("svc.offlineMissing"), {title_}).toStdString()), title(std::move(title_))
{
}

QString OfflineDataMissing::text() const { return L::f(QStringLiteral("svc.offlineMissing"), {title}); }
