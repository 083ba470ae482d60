#pragma once

#include "data/Picked.h"
#include "ui/RorodPage.h"
#include "ui/pages/sales/PosScan.h"
#include "ui/pages/sales/PosState.h"
#include "ui/pages/sales/SerialPreset.h"

#include <QHash>
#include <QPointer>
#include <memory>
#include <optional>

class BoxRorod;
class Busy;
class CatalogView;
class CatsBar;
class CoatCard;
class DimShade;
class GhostButton;
class GreenButton;
class IcText;
class KitButton;
class NumBox;
class PageHeader;
class PickBox;
class PosCartRow;
class QHBoxLayout;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class SoftButton;
class Tick;

// The point of sale of one book: a sales invoice (22), a return (23) or an
// order (37). The catalogue beside the cart on a wide screen, one or the
// other on a narrow one, the totals at the foot and the checkout over all.
// Every rule lives in PosState; the page draws it in place.
class PosPage : public RorodPage {
    Q_OBJECT
public:
    struct Args {
        std::optional<SerialPreset> preset{};
        bool orvane = false;
        std::optional<Picked> customer{};
    };

    PosPage(int tp, int prop, QString title, QWidget *parent = nullptr);
    PosPage(int tp, int prop, QString title, Args args, QWidget *parent = nullptr);
    ~PosPage() override;

    const PosState &state() const { return *state_; }
    // The header's back and the system back: refused while saving, closing
    // the checkout first when it is open, and asking before a cart of lines is dropped.
    void back();

    static constexpr int cartMin = 400;
    static constexpr int cartMax = 560;
    // The cart panel beside the catalogue: 40% of the width, kept within 400..560.
    static int cartWidth(int width);
    // The cart's rows put the line total in the name row when the price column would be narrower than 82.
    static bool cartNarrow(int panelWidth, bool lineTotal, bool lineDiscount);
    // The totals card needs this much height in the cart panel.
    static int totalsNeed(bool wide, bool lineDiscount);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    PosHooks hooks();
    bool wideNow() const;
    // Amounts run left to right but stand at the reading start of their cell.
    static Qt::Alignment amountAlignment();
    void refresh();

    // Header and bars.
    PageHeader *buildHeader(const QString &title);
    QWidget *buildBody();
    QWidget *buildItemColumn();
    QWidget *buildRateBar();
    QWidget *buildRetSrcBar();
    QWidget *buildSearchBar();
    QWidget *buildCatsBar();
    QWidget *buildItems();
    QWidget *buildBottomBar();
    void refreshHeader();
    void refreshBars();
    void refreshCats();
    void refreshItems();
    void refreshBottom(const CartTotals &totals);
    QCoro::Task<> _start(Args args);
    QCoro::Task<> _pickCustomer();
    QCoro::Task<> _askNote();
    QCoro::Task<> _leaveAsked();
    void _pickCat(qint64 id);
    void _tapped(const PosItemVmPtr &vm);

    // The cart panel.
    QWidget *buildCartPanel();
    void buildCartHead();
    void buildCartRows();
    QHBoxLayout *buildDocDisRow();
    void buildAllDisRow();
    void buildTotalsCard();
    void refreshCart(const CartTotals &totals);
    PosCartRow *rowFor(const PosState::LinePtr &line);

    // The checkout: built once, hidden, and shown at every opening.
    void readyCheckout();
    void buildCheckout();
    void addCheckoutHead(QVBoxLayout *c);
    void addCheckoutAmounts(QVBoxLayout *c);
    void addCheckoutCustomer(QVBoxLayout *c);
    void addCheckoutChoices(QVBoxLayout *c);
    void addCheckoutBranch(QVBoxLayout *c);
    void addCheckoutActions(QVBoxLayout *c);
    void placeCheckoutCard(CoatCard *card);
    void showCheckout(const CartTotals &totals);
    void fillCheckout();
    void closeCheckout();
    void refreshCheckout(const CartTotals &totals);
    // The checkout's two saves and the Orvane mode's pay button.
    void save(bool payPrint);

    std::shared_ptr<PosState> state_;
    PosScan scan_;
    QString title_;
    // False when the body could not be built: nothing refreshes what is not there.
    bool built_ = false;
    PageHeader *header_ = nullptr;
    KitButton *custButton_ = nullptr;
    KitButton *noteButton_ = nullptr;
    CoatCard *rateBar_ = nullptr;
    IcText *rateText_ = nullptr;
    IcText *rateWarn_ = nullptr;
    QWidget *retBar_ = nullptr;
    IcText *retTag_ = nullptr;
    SoftButton *retClear_ = nullptr;
    QWidget *itemColumn_ = nullptr;
    QWidget *searchBar_ = nullptr;
    BoxRorod *search_ = nullptr;
    IcText *scanNote_ = nullptr;
    CatsBar *catsBar_ = nullptr;
    QStackedWidget *itemStack_ = nullptr;
    CatalogView *catalog_ = nullptr;
    GhostButton *serverSearch_ = nullptr;
    Busy *busy_ = nullptr;
    ItemVms shownVms_;

    QWidget *cartPanel_ = nullptr;
    GhostButton *backItems_ = nullptr;
    bool askingLeave_ = false;
    QWidget *cartHead_ = nullptr;
    IcText *headDis_ = nullptr;
    IcText *headTotal_ = nullptr;
    IcText *headTotalCap_ = nullptr;
    QScrollArea *cartScroll_ = nullptr;
    QVBoxLayout *cartRows_ = nullptr;
    IcText *cartEmpty_ = nullptr;
    QHash<const PosState::Line *, PosCartRow *> rows_;
    NumBox *docDis_ = nullptr;
    QWidget *allDisRow_ = nullptr;
    NumBox *allDis_ = nullptr;
    QWidget *totalsCard_ = nullptr;
    IcText *sumTot_ = nullptr;
    IcText *sumDis_ = nullptr;
    IcText *sumTax_ = nullptr;
    IcText *sumNet_ = nullptr;

    KitButton *cartToggle_ = nullptr;
    QWidget *startGap_ = nullptr;
    IcText *net_ = nullptr;
    GreenButton *saveButton_ = nullptr;

    DimShade *checkout_ = nullptr;
    QScrollArea *chkScroll_ = nullptr;
    // Net, remaining, subtotal and tax, read only.
    QList<NumBox *> chkBoxes_;
    NumBox *chkDis_ = nullptr;
    KitButton *chkCust_ = nullptr;
    KitButton *chkCustClear_ = nullptr;
    IcText *chkCustTag_ = nullptr;
    PickBox *chkTaxPick_ = nullptr;
    PickBox *chkDelegate_ = nullptr;
    PickBox *chkStore_ = nullptr;
    PickBox *chkBranch_ = nullptr;
    BoxRorod *chkNote_ = nullptr;
    Tick *chkFromMarket_ = nullptr;
    QList<QWidget *> chkSaveButtons_;
};
