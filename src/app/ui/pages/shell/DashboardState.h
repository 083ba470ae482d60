#pragma once

#include "net/DailyIncomeMetrics.h"
#include "net/DashboardMetrics.h"
#include "ui/pages/shell/DashCardData.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The dashboard's period and what its body shows, without widgets.
struct DashboardState {
    // From the first of the month at 00:00 to the moment given.
    explicit DashboardState(const QDateTime &now);

    QDateTime from;
    QDateTime to;
    QList<DashCardData> cards;
    bool busy = false;

    // The cards of the figures that came, in their fixed order; one grey
    // "No data" card when neither came.
    static QList<DashCardData> cardsOf(const std::optional<DashboardMetrics> &documents,
                                       const std::optional<DailyIncomeMetrics> &income);
};
