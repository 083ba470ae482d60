#pragma once

#include "net/BookItem.h"
#include "net/TransferRow.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// The transfers of the signed-in user: the inbox (to receive) and the outbox
// (sent), one tab at a time, read through the data service so that they show
// offline from the cache.
class TransferListState {
public:
    QList<TransferRow> rows;
    QHash<qint64, QString> stores;
    int tabIndex = 0;
    bool busy = false;
    // Shown instead of the list.
    std::optional<QString> note;

    // Store names, once; failures leave what was read.
    QCoro::Task<> _loadStores();
    // The current tab afresh. False when a newer load started meanwhile, whose
    // answer then fills the list. A missing cache and a server without the
    // list become the note; SessionLost and other failures are raised.
    QCoro::Task<bool> _load();
    // True when the tab changed and the list must load.
    bool _tab(int index);

    static QList<BookItem> books();
    // The book of that name, else the first.
    static BookItem bookNamed(const QList<BookItem> &books, const QString &name);

    static QString _stateText(qint64 state);
    static QString chipText(const TransferRow &row);
    QString _storeName(qint64 wid) const { return storeNameIn(stores, wid); }
    static QString storeNameIn(const QHash<qint64, QString> &stores, qint64 wid);
    static QString _fromTo(const QString &text);
    static QString titleText(const TransferRow &row);
    static QString storesText(const TransferRow &row, const QHash<qint64, QString> &stores);
    static QString usersText(const TransferRow &row);
    static QString amountsText(const TransferRow &row);

private:
    int loadGen_ = 0;
};
