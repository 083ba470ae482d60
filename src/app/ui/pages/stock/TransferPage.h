#pragma once

#include "scan/ScanTarget.h"
#include "ui/Attempt.h"
#include "ui/PosItemVm.h"
#include "ui/RorodPage.h"
#include "ui/pages/stock/TransferPageState.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <exception>
#include <memory>
#include <optional>

class BoxRorod;
class Busy;
class CatalogView;
class CatsBar;
class Caption;
class GhostButton;
class GlassButton;
class GreenButton;
class IcText;
class KitSwitch;
class PageHeader;
class PickBox;
class QHBoxLayout;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class StatusChip;
class TrnLineRow;

// One stock transfer: a new one composed from the from store's catalogue and
// sent, one addressed to the user and received, or any other one viewed. From
// 980 px wide a transfer being composed shows its catalogue and its document
// side by side; narrower, one of the two at a time.
class TransferPage : public RorodPage, public ScanTarget {
    Q_OBJECT
public:
    static constexpr qreal panelShare = 0.42;
    static constexpr int panelMin = 420;
    static constexpr int panelMax = 600;

    // A document id above 0 opens that transfer; 0 a new one of the book.
    TransferPage(qint64 docId, std::optional<qint64> prop, QString bookName, QWidget *parent = nullptr);
    ~TransferPage() override;

    QCoro::Task<> onHardwareScan(QString code) override;
    const TransferPageState &state() const { return *state_; }

    bool _split() const;
    bool _wideNow() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Building; TransferPageCatalog.cpp and TransferPageDoc.cpp hold the two sides.
    QWidget *buildBody();
    QWidget *buildCatalogue();
    QWidget *_searchBar();
    QWidget *_catsBar();
    QWidget *_docPanel();
    QWidget *_headerCard();
    QWidget *_linesCard();
    QWidget *_bottomBar();
    TrnLineRow *_lineRow(int index);

    void refresh();
    void refreshLayout();
    // The stores and users the pickers offer: they change only with a load, never with a key.
    void showPickerOptions();
    void refreshHeaderCard();
    void refreshLines();
    void rebuildLines();
    // Every quantity field shows its line's quantity, after a tap or a scan added to it.
    void showQuantities();
    void refreshFoot();
    void refreshCats();
    void refreshCatalogue();
    void _showItems();
    void _updateBadges();
    void placeBusy();

    QCoro::Task<> _load();
    QCoro::Task<> _loadItems(bool serverSearch = false);
    void startUnitLoads();
    QCoro::Task<> _loadUnitsForLine(qint64 mid, qint64 uid);
    void _addItem(const PosItemVmPtr &vm);
    void _pickCat(qint64 id);
    void _toggleView();
    void _searchEnter();
    QCoro::Task<> handleScannedCode(QString code);
    void armNoteTimer(bool missed);
    QCoro::Task<> _showUnitPicker(int index);
    QCoro::Task<> _removeLine(int index);
    void _qtyEdited(int index, const QString &text);
    void _priceEdited(int index, const QString &text);
    void _deliveredEdited(int index, const QString &text);
    QCoro::Task<> _fromChanged(int index);
    QCoro::Task<> _toChanged(int index);
    QCoro::Task<> _save();
    void _receiveAll();
    void _pop();
    // The header's back: asks before the lines of a transfer being composed are dropped.
    QCoro::Task<> _back();
    // The notice of the state: a message, then the screen closes when it says so.
    QCoro::Task<> showNotice(TransferNotice notice);
    // A failed catalogue read redraws before its failure is told.
    Attempt::Steps catalogueSteps();
    QCoro::Task<> catalogueFailed(std::exception_ptr failure);

    std::shared_ptr<TransferPageState> state_;
    QSet<QPair<qint64, qint64>> unitsAsked_;
    // What the line rows were built for; they are built again only when it changes.
    QString linesShape_;
    QStringList itemsShape_;

    PageHeader *header_ = nullptr;
    GlassButton *recvAll_ = nullptr;
    QWidget *body_ = nullptr;
    QHBoxLayout *sides_ = nullptr;
    QWidget *catalogue_ = nullptr;
    QScrollArea *doc_ = nullptr;
    Busy *busy_ = nullptr;

    BoxRorod *search_ = nullptr;
    StatusChip *scanNote_ = nullptr;
    CatsBar *cats_ = nullptr;
    QStackedWidget *itemsStack_ = nullptr;
    CatalogView *items_ = nullptr;

    GhostButton *backItems_ = nullptr;
    bool askingLeave_ = false;
    // False when the body could not be built: nothing refreshes what is not there.
    bool built_ = false;
    IcText *number_ = nullptr;
    IcText *date_ = nullptr;
    PickBox *from_ = nullptr;
    PickBox *to_ = nullptr;
    IcText *way_ = nullptr;
    PickBox *user_ = nullptr;
    QWidget *entryRow_ = nullptr;
    KitSwitch *noEntry_ = nullptr;
    IcText *acc_ = nullptr;
    BoxRorod *note_ = nullptr;
    QVBoxLayout *lineRows_ = nullptr;
    IcText *noLines_ = nullptr;
    IcText *lastHead_ = nullptr;
    QList<TrnLineRow *> rows_;

    GhostButton *docToggle_ = nullptr;
    IcText *footCount_ = nullptr;
    IcText *footTotal_ = nullptr;
    GreenButton *save_ = nullptr;
};
