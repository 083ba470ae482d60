#pragma once

#include "data/Picked.h"
#include "data/RatePricing.h"
#include "net/BookDefaults.h"
#include "net/CatItem.h"
#include "net/EssentialsInfo.h"
#include "net/JsonObject.h"
#include "net/MatUnitRow.h"
#include "net/PosItem.h"
#include "net/PrintReportsInfo.h"
#include "net/ReturnLineRow.h"
#include "net/ResetAccounts.h"
#include "print/LocalDoc.h"
#include "ui/FetchSlots.h"
#include "ui/ItemVms.h"
#include "ui/pages/sales/CartTotals.h"
#include "ui/pages/sales/PosHooks.h"
#include "ui/pages/sales/SerialPreset.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <limits>
#include <memory>
#include <optional>

class SaveResponse;

// The point of sale without its widgets: the book, the catalogue shown, the cart
// with its units, quantities, prices and discounts, the totals and the scanned
// codes. The page draws it and hands the user's edits in; every rule lives here.
struct PosState {
    // What the point of sale's failures are reported under, from the page and the state alike.
    static QString crashTask() { return QStringLiteral("pos"); }

    // One cart line. The three box texts are made at first use from the numbers
    // they show, as the page's boxes are.
    struct Line {
        qint64 mid = 0;
        QString name;
        double price = 0;
        double qty = 0;
        qint64 uid = 0;
        // 1 the base unit, 2 another one.
        double unit = 1;
        // Base units per selected unit.
        double cu = 1;
        QString code;
        QString num;
        QString unitName;
        QString nameAlt;
        QString foto;
        // In base units; the largest finite double means no limit.
        double balance = std::numeric_limits<double>::max();
        std::optional<QList<MatUnitRow>> units;
        double disPct = 0;
        // 0 or less: the page rate applies.
        double taxRateLn = 0;
        qint64 classTax = 0;
        // Written by _compute.
        double total = 0;
        double dis2 = 0;
        double taxTotal = 0;
        double rowTax = 0;
        QString serial;
        double cost = 0;
        qint64 colorId = 0;
        qint64 sizeId = 0;
        bool rateMissing = false;
        std::optional<QString> qtyC;
        std::optional<QString> priceC;
        std::optional<QString> disC;

        QString &qtyBox();
        QString &priceBox();
        QString &disBox();
    };
    using LinePtr = std::shared_ptr<Line>;

    PosState(qint64 tp, qint64 prop, PosHooks hooks = {});
    PosState(const PosState &) = delete;
    PosState &operator=(const PosState &) = delete;

    // The document type (22 sale, 23 return, 37 order) and the book.
    qint64 tp;
    qint64 prop;
    PosHooks hooks;

    QString searchC;
    QString docDisC = QStringLiteral("0");
    QString allDisC;
    QString chkDisC = QStringLiteral("0");
    QString noteC;
    std::optional<RatePricing> rates;
    qint64 retInvId = 0;
    // Item id to its quantity in base units on the return's source invoice.
    QHash<qint64, double> retSrc;
    QString retLabel;
    QString retInvNum;
    std::optional<BookDefaults> book;
    std::optional<ResetAccounts> resetAccs;
    bool bookMissing = false;
    std::optional<PrintReportsInfo> reports;
    QString custVat;
    QString custAddress;
    QString custAccNo;
    std::optional<double> creditLimit;
    std::optional<EssentialsInfo> essentials;
    double taxRate = 0;
    QString invNum;
    qint64 pubNum = 0;
    qint64 catId = 0;
    qint64 taxId = 0;
    bool pickersFilled = false;
    QList<LinePtr> lines;
    std::optional<Picked> customer;
    QList<CatItem> cats;
    QList<PosItem> items;
    ItemVms vms;
    qint64 loadGen = 0;
    bool busy = false;
    std::optional<QList<PosItem>> peeked;
    bool offerServer = false;
    std::optional<bool> _listMode;
    bool cartShown = false;
    bool checkoutOpen = false;
    bool saving = false;
    QString headerSub;
    QString scanNote;
    bool scanNoteMiss = false;
    qint64 noteSeq = 0;
    QList<qint64> delegateIds, storeIds, taxIds, branchIds;
    QStringList delegateNames, storeNames, taxNames, branchNames;
    int delegateSel = 0, storeSel = 0, taxSel = 0, branchSel = 0;
    bool fromMarket = false;

    // The cart.
    bool _addToCart(const PosItem &item, const QString &name, double price, double addQty = 1, bool unitScan = false);
    double _capToBalance(bool warn, double qty, double balance, double cu);
    // A quantity or price is refused when its line total would pass what the
    // money format carries exactly: 15 significant digits with its 2 decimals.
    static constexpr double moneyLimit = 1e13;
    static bool _moneyFits(double amount);
    void _qtyChanged(const LinePtr &line);
    // The + and − buttons: one more, or one less but never below 1.
    void _qtyStep(const LinePtr &line, int step);
    void _priceEdited(const LinePtr &line);
    void _disEdited(const LinePtr &line);
    QCoro::Task<> _showUnitPicker(LinePtr line);
    void _applyUnitChange(const LinePtr &line, const MatUnitRow &unit);
    QCoro::Task<> _applyAllDis();
    void _removeLine(const LinePtr &line);
    void _addPresetLine(const SerialPreset &preset);
    CartTotals _compute();

    // Units of a line, two loads at a time for the whole program.
    QCoro::Task<> _loadUnitsForLine(LinePtr line);

    // The catalogue.
    QCoro::Task<> _loadItems(bool serverSearch = false);
    void _showItems();
    void _updateBadges();
    // The cart's quantity of each item, from its first line.
    QHash<qint64, double> _cartQuantities() const;
    static QString _badgeOf(const QHash<qint64, double> &quantities, qint64 mid);
    std::optional<double> _ratePrice(const PosItem &item) const;
    qint64 storeId() const;
    qint64 branchId() const;

    // Scanned codes.
    QCoro::Task<> handleScannedCode(QString code);
    static bool _sameCode(const std::optional<QString> &value, const QString &code);
    void _addScanned(const PosItem &item, double qty = 1, bool unitScan = false);
    void _toastScan(const QString &name);
    void _scanMiss(const QString &code);
    // A scan or tap while a save runs is refused with a note.
    void _savingWait();

    static constexpr int addedNoteMs = 2000;
    static constexpr int missNoteMs = 4000;
    static constexpr int unitLoads = 2;
    static constexpr int unitPriceList = 4;

    // Saving the document: the checks, the payload, the save online or queued,
    // printing, the hand-offs and the reset for the next one.
    // The Orvane mode: the save waits for the preview and closes the page.
    bool orvane = false;
    // The customer's balance was not given by a picker (a return's source
    // invoice named it): the document prints no balance and the recent list
    // keeps the one it holds.
    bool custBalanceUnknown = false;
    // payPrint prints without asking. `saving` holds for the whole flow; the
    // Orvane tallies of a saved document are written even when the page has
    // closed meanwhile, and nothing else is touched then.
    QCoro::Task<> _saveFromCheckout(bool payPrint);
    // The warning that refuses the save (an empty cart, a missing customer, a
    // return beyond its source), none when it may go on.
    std::optional<QString> _saveRefusal() const;
    JsonObjectPtr _savePayload(const CartTotals &totals, double payment) const;
    // A chosen customer with an id from -899999 to 0 stands for no customer.
    bool _hasCustomer() const;
    double _payment(const CartTotals &totals) const;
    QString _saveTitle() const;
    qint64 _saveStore() const;
    LocalDoc _buildLocalDoc(const CartTotals &totals, const JsonObject &payload, double payment) const;
    void _resetAfterSave();

    static FetchSlots &_unitsWaiting();
    static void resetForTest();

    // Opening: the paint from memory, then the book, accounts, number, categories, rates and tax.
    void _peekRows();
    QCoro::Task<> _start(std::optional<Picked> presetCustomer, std::optional<SerialPreset> preset);
    QCoro::Task<> _init();
    static QCoro::Task<std::optional<RatePricing>> _loadRate(std::optional<BookDefaults> forBook);
    static qint64 _newPubNum();
    QString _numLabel() const;
    QString _taxSuffix() const;
    // The header's subtitle: the number label, the tax suffix and a missing book's note.
    QString _numText() const;
    QCoro::Task<std::optional<ResetAccounts>> _resetAccountsSafe();
    static QList<CatItem> _validCats(const QList<CatItem> &all);

    // The cart on a narrow screen, and emptying it.
    void _showCart(bool show);
    void _clearCart();
    // The page is 980 wide or more: the cart stands beside the catalogue.
    bool wideNow = true;

    // The customer and the data its documents print. Each load is numbered:
    // only the newest customer's answer lands.
    QCoro::Task<> _loadCustVat();
    QCoro::Task<> _chooseCustomer();
    void _setCustomer(std::optional<Picked> chosen);
    QString _custBtnText() const;
    static QString _cutText(const QString &text, int most);
    qint64 custGen = 0;

    // The source invoice of a return.
    QCoro::Task<> _retSrcPick();
    void _retSrcClear();
    void _takeOverSource(const SourceInvoiceRow &invoice, const QList<ReturnLineRow> &rows);

    // The checkout.
    QCoro::Task<> _onSave();
    QCoro::Task<> _openCheckout();
    // The essentials when missing, the pickers and the discount: what a save from the checkout reads.
    QCoro::Task<> _prepareCheckout();
    void _fillCheckoutPickers();
    QCoro::Task<> _chkTaxChanged(int position);
    void _chkDisTyped(const QString &text);
    static qint64 _pickedId(const QList<qint64> &ids, int position);
    // The name of the store the sale is saved to, as documents print it: empty for the stand-in entry.
    QString _storeNameForPrint() const;
    // The store picker holds only the book's store because the essentials listed none.
    bool storeStandIn = false;

    // The rate bar's text and whether it carries a warning.
    struct RateText {
        QString rule;
        QString warning;
    };
    RateText _rateText() const;

    // The page's view: list or grid, stored outside the Orvane mode.
    bool listMode();
    void _toggleView();

private:
    std::weak_ptr<char> alive() const { return life_; }
    bool shown() const { return hooks.isShown(); }
    void _note(const QString &text, bool miss, int delayMs);
    QList<PosItem> _stockFiltered(QList<PosItem> found) const;
    void _previewFirstPage(const QList<PosItem> &page, qint64 generation);

    // The payload's parts, in the order the server's document lists its fields.
    void _payloadHead(JsonObject &p) const;
    void _payloadParties(JsonObject &p) const;
    void _payloadAmounts(JsonObject &p, const CartTotals &totals, double payment) const;
    void _payloadCustomer(JsonObject &p) const;
    QCoro::Task<> _saveRun(bool payPrint, JsonObjectPtr payload, CartTotals totals, double payment);
    // After the save: the next number, the print, the chat hand-offs and the Orvane close.
    QCoro::Task<> _printAndSend(bool print, SaveResponse answer, std::optional<LocalDoc> doc, QString usedNumber);
    // The save's plain steps around its awaits.
    QString _saveDescription() const;
    void _takeNextNumber(const QString &next);
    PrintPreviewArgs _previewArgs(const std::optional<LocalDoc> &doc, qint64 savedId) const;
    void _openChat(const SaveResponse &answer);
    static QString _savedNote(bool queued, bool printed, const QString &usedNumber);
    QCoro::Task<bool> _question(QString title, QString text, QString yes, QString no);
    QCoro::Task<> _tell(QString title, QString text);
    QCoro::Task<> _showFailure(std::exception_ptr failure, QString title);
    QCoro::Task<> _serverSend(qint64 id, bool telegram);

    std::shared_ptr<char> life_ = std::make_shared<char>();

    // Steps of the opening and of the return source, which throw; their callers sort the failures.
    QCoro::Task<> _initSteps();
    QCoro::Task<> _retSrcSteps();
    // Runs the steps: a lost session goes back to login; any other failure
    // clears the busy mark and is shown under "error".
    QCoro::Task<> _sortFailures(QCoro::Task<> steps);
    void _setBusy();
    QCoro::Task<> _keepReports();
    QCoro::Task<> _keepEssentials();
};
