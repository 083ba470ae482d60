/*
 * Composes the visit list's texts from a row's optional fields, where absent fields become empty
 * text in the titles and are dropped from the joined lines.
 */
#include "ui/pages/service/SrvVisitsPageState.h"

#include "core/L.h"

#include <QStringList>

namespace {

// Texts are trimmed before joining: " Mill " with an absent second text gives "Mill" and no
// separator.
QString joined(const QList<std::optional<QString>> &texts)
{
    QStringList kept;
    for (const auto &text : texts)
        if (text && !text->trimmed().isEmpty())
            kept << text->trimmed();
    return kept.join(QStringLiteral("  ·  "));
}

}

QString SrvVisitsPageState::titleLine(const SrvVisitRow &row)
{
    return row.visNo().value_or(QString()) + QStringLiteral(" — ") + row.custName().value_or(QString());
}

QString SrvVisitsPageState::placeLine(const SrvVisitRow &row) { return joined({row.siteName(), row.devName()}); }

QString SrvVisitsPageState::planLine(const SrvVisitRow &row)
{
    return joined({row.planDate(), row.planWindow(), row.typeText()});
}

QString SrvVisitsPageState::visitTitle(const SrvVisitRow &row)
{
    return L::t(QStringLiteral("srv.visit")) + QStringLiteral(" — ") + row.visNo().value_or(QString());
}
