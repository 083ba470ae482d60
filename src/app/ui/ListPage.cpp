#include "ui/ListPage.h"

#include "core/L.h"
#include "ui/CountChip.h"
#include "ui/ListLayout.h"
#include "ui/PageHeader.h"
#include "ui/safety_net.h"
#include "ui/widgets.h"

ListPage::ListPage(QWidget *parent) : RorodPage(parent) {}

bool ListPage::buildPage(const QString &titleKey, const QString &chipId)
{
    chip_ = new CountChip(QStringLiteral("0"), chipId);
    auto *header = new PageHeader({.title = L::t(titleKey), .back = true, .actions = {chip_}, .badge = true});
    connect(header, &PageHeader::backClicked, this, [this] { widgets::pop(this); });
    setHeader(header);
    if (!safety_net::buildBody(this, [this] { return list_layout::body(buildFilters(), buildGrid()); }))
        return false;
    setFoot(buildFoot());
    refresh();
    return true;
}
