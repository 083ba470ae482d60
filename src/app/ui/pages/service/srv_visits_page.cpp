/*
 * Maps a visit status to a category and that to a palette colour; unlisted statuses fall to 7.
 */
#include "ui/pages/service/srv_visits_page.h"

#include "ui_kit/PicColors.h"

namespace srv_visits_page {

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
