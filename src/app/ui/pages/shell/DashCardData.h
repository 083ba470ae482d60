#pragma once

#include <QColor>
#include <QString>

// One coloured card of the dashboard; the value is already formatted.
struct DashCardData {
    QString title;
    QString subtitle;
    QString value;
    QColor color;
};
