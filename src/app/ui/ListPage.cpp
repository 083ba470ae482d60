/*
 * Puts a list screen together in a fixed order: header, body, foot, then the first refresh. The
 * subclass supplies the filters, the grid and the refresh through hooks.
 */
#include "ui/ListPage.h"

#include "core/L.h"
#include "ui/CountChip.h"
#include "ui/ListLayout.h"
#include "ui/PageHeader.h"
#include "ui/grid_ui.h"
#include "ui/safety_net.h"
#include "ui/widgets.h"

ListPage::ListPage(QWidget *parent) : RorodPage(parent) {}

// The hooks are pure virtual, so call this from the subclass's constructor or later.
bool ListPage::buildPage(const Keys &keys)
{
    chip_ = new CountChip(QStringLiteral("0"), keys.chip);
    auto *header = new PageHeader({.title = L::t(keys.title), .back = true, .actions = {chip_}, .badge = true});
    connect(header, &PageHeader::backClicked, this, [this] { widgets::pop(this); });
    setHeader(header);
    // On failure no foot is made and refresh is not run, so the foot texts must not be used.
    if (!safety_net::buildBody(this, [this] { return list_layout::body(buildFilters(), buildGrid()); }))
        return false;
    footCount_ = grid_ui::footCount(QString(), keys.footCount);
    footTotal_ = grid_ui::footTotal(QString(), keys.footTotal);
    setFoot(list_layout::foot(footCount_, footTotal_));
    refresh();
    return true;
}
