#pragma once

#include <QColor>
#include <QMargins>
#include <QString>
#include <optional>

class QVBoxLayout;
class QWidget;

// Pieces the service screens build alike.
namespace service_ui {

// A vertical layout on the host with the margins and the spacing given.
QVBoxLayout *column(QWidget *host, int spacing, const QMargins &margins = {});
// The server's message when it says something, else the text of the key.
QString messageOr(const std::optional<QString> &message, const char *key);
// The category of a visit status: started 1, done 8, cancelled 9,
// transferred 3, anything else (scheduled) 7.
int srvStatusCategory(qint64 status);
QColor srvStatusColor(qint64 status);

}
