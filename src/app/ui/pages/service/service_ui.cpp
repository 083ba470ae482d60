/*
 * Builds plain columns, picks message texts and colours visit statuses; a status colour is looked
 * up through its category, so the two cannot disagree.
 */
#include "ui/pages/service/service_ui.h"

#include "core/L.h"
#include "ui_kit/PicColors.h"

#include <QVBoxLayout>

namespace service_ui {

QVBoxLayout *column(QWidget *host, int spacing, const QMargins &margins)
{
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

QString messageOr(const std::optional<QString> &message, const char *key)
{
    // Trimming only tests for blank text; a message that passes is returned with its own spaces.
    if (message && !message->trimmed().isEmpty())
        return *message;
    return L::t(QString::fromLatin1(key));
}

int srvStatusCategory(qint64 status)
{
    switch (status) {
    case 2: return 1;
    case 3: return 8;
    case 5: return 9;
    case 6: return 3;
    default: return 7;
    }
}

QColor srvStatusColor(qint64 status) { return PicColors::of(srvStatusCategory(status)); }

}
