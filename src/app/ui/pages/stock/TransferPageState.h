#pragma once

#include "data/CatalogDownload.h"
#include "data/Data.h"
#include "net/Js.h"
#include "net/CatItem.h"
#include "net/EssentialsInfo.h"
#include "net/JsonValue.h"
#include "net/PosItem.h"
#include "net/SaveResponse.h"
#include "net/TransferBookInfo.h"
#include "net/TransferUserItem.h"
#include "ui/pages/stock/TrnLine.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

enum class TransferMode { Send, View, Receive };

// What a scanned code came to.
enum class TransferScan { SendOnly, Added, Missed, Listed };

// A message the screen shows for the state, and whether the screen then closes.
struct TransferNotice {
    QString title;
    QString text;
    bool close = false;
};

// One stock transfer as its screen edits it: new and sent, received, or only
// viewed. Owned by its page through a shared pointer, so a task still running
// when the page closes keeps it alive.
class TransferPageState {
public:
    // What the screen was opened with: a document id above 0 opens that transfer.
    qint64 docId = 0;
    std::optional<qint64> openProp;
    QString bookName;

    TransferMode mode = TransferMode::Send;
    qint64 prop = 0;
    std::optional<TransferBookInfo> book;
    std::optional<Js> header;
    QList<TrnLine> lines;
    QList<qint64> storeIds;
    QHash<qint64, QString> storeNames;
    QList<TransferUserItem> users;
    std::optional<Data::Amounts> priceMap;
    QString number;
    QString date;
    qint64 debitAcc = 0, creditAcc = 0, recAcc = 0;
    QString debitName, creditName, recName;
    qint64 branchId = 0, branchId2 = 0;
    int fromIdx = -1, toIdx = -1, userIdx = -1;
    bool noEntry = false;
    QString note;
    bool loaded = false;
    bool saving = false;
    bool busy = false;
    bool showDoc = false;
    QString title, subtitle;

    // The catalogue of the from store.
    QList<PosItem> items;
    QList<CatItem> cats;
    qint64 catId = 0;
    bool catsLoaded = false;
    int loadGen = 0;
    bool offerServer = false;
    // List rows, or tiles; the point of sale shares the choice.
    bool listMode = true;
    QString searchText;
    QString scanNote;
    bool scanNoteBad = false;
    int noteGen = 0;

    TransferPageState(qint64 documentId, std::optional<qint64> bookProp, QString name);

    bool isNew() const { return docId <= 0; }
    // Mode, title and subtitle before anything is read.
    void init();
    // The whole load. A notice means the screen shows it and closes. Raises
    // SessionLost, OfflineDataMissing, HttpStatusError and other read failures
    // of the transfer itself; the lesser reads fall back quietly.
    QCoro::Task<std::optional<TransferNotice>> load();

    static TransferMode modeOf(const Js &header, qint64 userId);

    QCoro::Task<> _loadStores();
    QCoro::Task<> _loadUsers();
    QList<TransferUserItem> _pickUsers() const;
    void _fillPickers();
    qint64 _fromStore() const;
    qint64 _toStore() const;
    qint64 _wayStore() const;
    qint64 _priceBranch() const;
    QCoro::Task<> _resolveAccounts();
    QCoro::Task<> _loadPrices();
    // The categories with an id above 0, read once. Raises SessionLost.
    QCoro::Task<> _loadCats();

    double _total() const;
    double _deliveredTotal() const;
    qint64 _pickerUserId() const;
    // The first failing check, as the user reads it.
    std::optional<QString> _validate() const;
    JsonObjectPtr _buildPayload() const;
    // The refusal of a payload that puts one account on both sides.
    std::optional<QString> _sameAccountRefusal(const JsonObject &payload) const;
    QString _saveLabel() const;
    // Sends or queues the transfer. Nothing while a save runs; otherwise what
    // to show. Raises SessionLost and the failures of the save itself.
    QCoro::Task<std::optional<TransferNotice>> _save();
    static TransferNotice _saveOutcome(const std::optional<SaveResponse> &answer, TransferMode mode);
    void _receiveAll();

    // The catalogue for the search text and category. False when a newer
    // load started meanwhile. The first page of a long catalogue is handed to
    // `firstPage` while the rest still arrives, unless a newer load started.
    // Raises SessionLost and the catalogue's failures.
    QCoro::Task<bool> _loadItems(bool serverSearch = false, CatalogDownload::FirstPage firstPage = {});
    double _linePrice(const PosItem &item) const;
    static double _priceBy(const std::optional<Data::Amounts> &prices, const PosItem &item);
    // Rows and tiles change places, and the choice is kept.
    void _toggleView();
    // One more of the item; true when that made a new line (the last).
    bool _addItem(const PosItem &item, const QString &name, double qty = 1, bool unitScan = false);
    // The badge of each item: the quantity of its first line.
    QString _badgeOf(qint64 mid) const;
    // Reads the units of the line of that item and unit when it has none, at
    // most two such reads at once across all transfers. Raises SessionLost.
    QCoro::Task<> _loadUnitsForLine(qint64 mid, qint64 uid);
    // The line takes the first of its units of that name.
    void _chooseUnit(int index, const QString &unitName);
    // Resolves a scanned code against the catalogue, then the unit codes.
    QCoro::Task<TransferScan> handleScannedCode(QString code);
    void _scanMiss(const QString &code);
    void _toastScan(const QString &name);
    // Clears the note when no newer one replaced it.
    void _clearNote(int generation);
    static int unitLoads() { return unitLoads_; }

    // A store picked. Before the load ends, or outside send mode, only the
    // picker moves; then the lines and that side's account follow the store.
    // True when the catalogue, which is the from store's, must load again.
    // Raises SessionLost.
    QCoro::Task<bool> _fromChanged(int index);
    QCoro::Task<> _toChanged(int index);
    // The three accounts as the header card shows them.
    QString _accText() const;

private:
    // The document type of a stock transfer, in its number, its scans and its payload.
    static constexpr qint64 transferType = 31;

    void _takeDoc(const Js &head, const QList<Js> &docLines);
    void _takeBookDefaults();
    void _titleExisting();
    qint64 _headerInt(const char16_t *key) const;
    JsonListPtr _payloadLines(qint64 fromStore, qint64 toStore) const;
    void _addModeKeys(JsonObject &payload) const;
    TrnLine *_lineOf(qint64 mid, qint64 uid);
    bool _storesFollow() const { return loaded && mode == TransferMode::Send; }

    static inline int unitLoads_ = 0;
};
