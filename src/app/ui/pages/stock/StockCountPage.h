#pragma once

#include "data/CountApply.h"
#include "scan/ScanTarget.h"
#include "ui/Attempt.h"
#include "ui/GridList.h"
#include "ui/RorodPage.h"
#include "ui/pages/stock/StockCountState.h"

#include <memory>

class BoxRorod;
class FilterCard;
class CountChip;
class GhostButton;
class GreenButton;
class GridFrame;
class IcText;
class PickBox;
class QStackedWidget;
class StockCountView;

// The stock count of one store: items added by scan, by a typed code or from
// the pick list, counted quantities edited in place, then exported as a
// workbook or applied to the server. Opened by the home page with no arguments.
class StockCountPage : public RorodPage, public ScanTarget {
    Q_OBJECT
public:
    explicit StockCountPage(QWidget *parent = nullptr);
    ~StockCountPage() override;

    QCoro::Task<> onHardwareScan(QString code) override;
    // The header's back action and the system back: the first back leaves the pick list.
    void back();

    const StockCountState &state() const { return *state_; }

private:
    FilterCard *buildFilters();
    QWidget *buildGrid();
    QWidget *buildFoot();
    void refresh();
    void refreshRows();
    void wireLines();
    // The item's line takes the quantity editor, for the next figure typed.
    void showCounted(qint64 mid);

    QCoro::Task<> _start();
    QCoro::Task<> _loadLines();
    void _storeChanged(int index);
    void _searchEnter();
    // The store's items matching the term; none when there is no store or the lookup failed (told).
    QCoro::Task<std::optional<QList<PosItem>>> _lookup(QString term);
    QCoro::Task<> _resolve(QString code);
    void _afterScanAdd();
    void _togglePick();
    QCoro::Task<> _openPick(QString term);
    void _showPick(QList<PosItem> items);
    void _showCount();
    QCoro::Task<> _addCount(PosItem item);
    QCoro::Task<> _commitQty(qint64 lineId, QString text);
    QCoro::Task<> _commitFocused();
    QCoro::Task<> _deleteLine(qint64 lineId);
    QCoro::Task<> _export();
    QCoro::Task<> _apply();
    // Sends the count to the store wid once the user agreed, and tells how it went.
    QCoro::Task<> _sendApply(qint64 wid);
    QCoro::Task<> _stopApply(QString text);
    static const char *_appliedTitle(const CountApply::Outcome &outcome);
    static QString _appliedText(const CountApply::Outcome &outcome);
    // A store call failed: busy ends and the failure takes the shared road (the repair for the database).
    QCoro::Task<> _storeFailed(Attempt ended);
    // Shows a failed lookup: back to login, or the error under its title.
    QCoro::Task<> _lookupFailed(std::exception_ptr failure);
    QList<GridCell> _pickCells(int row) const;

    std::shared_ptr<StockCountState> state_;
    int picksShown_ = -1;
    int picksGen_ = 0;
    CountChip *chip_ = nullptr;
    PickBox *store_ = nullptr;
    BoxRorod *search_ = nullptr;
    GhostButton *pickButton_ = nullptr;
    GridFrame *grid_ = nullptr;
    QStackedWidget *views_ = nullptr;
    IcText *empty_ = nullptr;
    StockCountView *lines_ = nullptr;
    IcText *pickEmpty_ = nullptr;
    GridList *pickList_ = nullptr;
    IcText *footCount_ = nullptr;
    IcText *footQty_ = nullptr;
    GhostButton *export_ = nullptr;
    GreenButton *apply_ = nullptr;
};
