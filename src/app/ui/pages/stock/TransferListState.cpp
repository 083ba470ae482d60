/*
 * Reads one tab's transfers and the store names into plain fields, and makes the texts of a
 * transfer's card. Each _load takes a new number from loadGen_ and compares it after its wait, so
 * of several overlapping loads only the latest writes its result. The card's text functions are
 * static and get the row and the store names as arguments, so a card can be made without a state
 * object.
 */
#include "ui/pages/stock/TransferListState.h"

#include "core/Fmt.h"
#include "core/L.h"
#include "data/Data.h"
#include "data/OfflineDataMissing.h"
#include "net/EssentialsInfo.h"
#include "net/HttpStatusError.h"
#include "net/MenuInfo.h"
#include "session/AppSession.h"
#include "ui/ErrorText.h"
#include "ui/pages/stock/TrnStores.h"

namespace {

const QString gap = QStringLiteral("   ");

}

QCoro::Task<> TransferListState::_loadStores()
{
    // A failed or empty read leaves the map empty, so a later call tries again.
    if (!stores.isEmpty())
        co_return;
    std::optional<EssentialsInfo> essentials;
    try {
        essentials = co_await Data::essentials();
    } catch (const std::exception &) {
        co_return;
    }
    if (!essentials)
        co_return;
    for (const auto &[id, name] : trn_stores::of(*essentials))
        stores.insert(id, name);
}

QCoro::Task<bool> TransferListState::_load()
{
    // Say the inbox load has number 1 and a tap on the outbox starts number 2: when the inbox
    // answers, 1 is not 2, so it returns false and leaves rows, note and busy to the second load.
    const int generation = ++loadGen_;
    busy = true;
    rows.clear();
    note.reset();
    QList<TransferRow> found;
    std::optional<QString> failedNote;
    try {
        found = co_await Data::transferInbox(tabIndex);
    } catch (const OfflineDataMissing &) {
        failedNote = ErrorText::of(std::current_exception());
    } catch (const HttpStatusError &) {
        failedNote = L::f("svc.serverOld", {L::t("trn.title")});
    } catch (...) {
        // An overtaken load that fails must not clear busy, since the newer one may still be
        // running.
        if (generation == loadGen_)
            busy = false;
        throw;
    }
    if (generation != loadGen_)
        co_return false;
    busy = false;
    rows = found;
    note = failedNote;
    // A failure also leaves no rows, so its note is kept and the empty-list note is used only
    // without one.
    if (!note && rows.isEmpty())
        note = L::t("trn.none");
    co_return true;
}

bool TransferListState::_tab(int index)
{
    if (index == tabIndex)
        return false;
    tabIndex = index;
    return true;
}

QList<BookItem> TransferListState::books() { return AppSession::menu().transfer(); }

BookItem TransferListState::bookNamed(const QList<BookItem> &books, const QString &name)
{
    for (const BookItem &book : books)
        if (book.name() == name)
            return book;
    // The list must not be empty here; TransferListPage::_new returns earlier when it is.
    return books.first();
}

QString TransferListState::_stateText(qint64 state)
{
    // States 1 to 6 look up trn.st1 to trn.st6; any other value gives an empty text.
    return state >= 1 && state <= 6 ? L::t(QStringLiteral("trn.st%1").arg(state)) : QString();
}

QString TransferListState::chipText(const TransferRow &row)
{
    // Pending wins over the document's state, whatever that is.
    return row.isPending() == 1 ? L::t("trn.pending") : _stateText(row.dState());
}

QString TransferListState::storeNameIn(const QHash<qint64, QString> &stores, qint64 wid)
{
    if (wid < 1)
        return {};
    const QString name = stores.value(wid);
    // An unknown or blank name falls back to the id: store 7 without a name shows as "7".
    return name.trimmed().isEmpty() ? QString::number(wid) : name;
}

QString TransferListState::_fromTo(const QString &text)
{
    if (L::lang() == QLatin1String("ar"))
        return text;
    QString turned = text;
    // Only the arrow is turned and the names keep their places: "A ← B" becomes "A → B".
    return turned.replace(QChar(0x2190), QChar(0x2192));
}

QString TransferListState::titleText(const TransferRow &row)
{
    return L::f("trn.rowNo", {row.num().value_or(QString::number(row.rid()))});
}

QString TransferListState::storesText(const TransferRow &row, const QHash<qint64, QString> &stores)
{
    const QString names = _fromTo(
        L::f("trn.rowStores", {L::iso(storeNameIn(stores, row.widIn())), L::iso(storeNameIn(stores, row.widOut()))}));
    return L::ltr(row.date().value_or(QString())) + gap + names;
}

QString TransferListState::usersText(const TransferRow &row)
{
    return L::f("trn.rowUsers", {L::iso(row.fUser().value_or(QString())), L::iso(row.tUser().value_or(QString()))});
}

QString TransferListState::amountsText(const TransferRow &row)
{
    QString text = L::f("trn.rowQty", {row.matCnt(), Fmt::n(row.totDelivery())}) + gap +
                   L::f("trn.total", {Fmt::n(row.total())});
    if (row.isPost() == 1)
        text += gap + L::t("trn.posted");
    return text;
}
