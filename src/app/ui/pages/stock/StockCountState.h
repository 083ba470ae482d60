#pragma once

#include "data/CountLine.h"
#include "data/CountStore.h"
#include "data/Data.h"
#include "net/EssentialsInfo.h"
#include "net/PosItem.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>

class BookDefaults;
class Completion;

// The quantity field of one count line as the user sees it. A text that
// differs from the stored quantity is an edit not yet committed.
struct CountEdit {
    QString text;
};

// What a typed or scanned code comes to.
struct CountLookup {
    enum class Kind { Add, NotFound, Pick };
    Kind kind = Kind::NotFound;
    std::optional<PosItem> item;
    QList<PosItem> items;
};

// The stock count of one store kept on the device: the stores offered, the
// counted lines (each saved at once in the local database), the balances
// beside them and the quantity fields. Owned by its page through a shared
// pointer, so a task still running when the page closes keeps it alive.
class StockCountState {
public:
    QList<qint64> wids;
    QStringList widNames;
    int widIndex = -1;
    QList<CountLine> lines;
    QList<PosItem> picks;
    qint64 branch = 0;
    qint64 bookWid = 0;
    std::optional<Data::Amounts> bal;
    qint64 balWid = -1;
    qint64 balBranch = -1;
    bool balLive = false;
    bool ready = false;
    bool picking = false;
    bool busy = false;
    bool applying = false;
    // Keyed by the line's id.
    QHash<qint64, CountEdit> edits;

    qint64 selWid() const;
    QString selName() const;
    const CountLine *lineById(qint64 id) const;
    const CountLine *lineOfItem(qint64 mid) const;
    double totalQty() const;

    // Stores and the default store. Raises SessionLost; other failures end it quietly.
    QCoro::Task<> _loadStores();
    void _takeBook(const std::optional<BookDefaults> &book);
    void _takeStores(const std::optional<EssentialsInfo> &essentials);
    QCoro::Task<> _loadLines();

    // Balances per store and branch. Raises SessionLost.
    QCoro::Task<> _ensureBalances(qint64 wid, bool force = false);
    // True when a line took a new balance.
    QCoro::Task<bool> _refreshBalances(qint64 wid);
    double _balOf(qint64 mid, const PosItem *item = nullptr) const;

    // The store's catalogue matching the term, balances made current first.
    QCoro::Task<QList<PosItem>> _search(QString term);
    static bool _sameCode(const std::optional<QString> &value, const QString &code);
    static CountLookup _decide(const QList<PosItem> &items, const QString &code);

    // One more of the item: a new line at 1 or the item's line plus 1. An
    // uncommitted edit of that line is committed first, so the scan adds to
    // what the user typed instead of being overwritten by it later.
    QCoro::Task<> _addCount(PosItem item);
    // The item's name in the interface language, else its other name.
    static QString _name(const PosItem &item);

    CountEdit &_editOf(const CountLine &line);
    // What the line's quantity field shows: the text typed into it, else the stored quantity.
    QString _shownQty(const CountLine &line) const;
    static QString _q(double x);
    // True when the quantity changed; otherwise the field shows the stored quantity again.
    QCoro::Task<bool> _commitQty(qint64 lineId, QString text);
    void _resetEdits();
    // Lines whose field holds a text not yet committed.
    QList<qint64> _pendingEdits() const;
    QCoro::Task<> _deleteLine(qint64 lineId);

    // The workbook of the export.
    static QStringList exportHeader();
    QList<QVariantList> exportRows() const;
    QString exportFileName(const QDateTime &at) const;
    QByteArray exportBytes() const;

    // The apply's document and what the pending list shows of it.
    JsonObjectPtr applyPayload(const QDateTime &at) const;
    static QString applyNote(const QDateTime &at);
    QString pendingDescription() const;

    // What an apply of the lines shown now sends of each.
    QList<CountSent> sentLines() const;
    // After an apply cleared what it sent: the lines left, each field showing its stored
    // quantity, but for a figure typed meanwhile and not yet committed, which stays.
    void _takeLeft(const CountStore::Left &left);

private:
    CountLine *_line(qint64 id);
    QCoro::Task<> _addOne(PosItem item);

    // Counts the changes of the lines made here, so a read of them that overlapped one reads again.
    void _touched() { ++lineChanges_; }

    std::shared_ptr<Completion> addTail_;
    quint64 lineChanges_ = 0;
};
