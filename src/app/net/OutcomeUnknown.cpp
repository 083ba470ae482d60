/*
 * Looks up the message text at construction and stores it as UTF-8.
 */
#include "net/OutcomeUnknown.h"

#include "core/L.h"

OutcomeUnknown::OutcomeUnknown() : std::runtime_error(L::t(QStringLiteral("svc.answerOdd")).toStdString()) {}
