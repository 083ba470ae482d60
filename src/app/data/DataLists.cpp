/*
 * Serves the account, entry account and customer lists and the word search over them. An account
 * list asked for without a term is fetched whole under its key; one with a term is answered by the
 * server directly. Without the server both come from the stored whole list, narrowed by _matching.
 * The peek functions read only the lists already in memory.
 */
#include "data/Data.h"
#include "data/CustomersList.h"
#include "data/DataThrough.h"

#include "net/Api.h"
#include "net/CustRow.h"
#include "net/EntryAccountRow.h"
#include "net/PartyRow.h"

#include <QRegularExpression>

// Type 23 shares the list of type 22, so both use "custpick:22", while 8 has its own "custpick:8".
QString Data::_pickTp(qint64 tp) { return QString::number(tp == 23 ? 22 : tp); }

QString Data::custPickList(qint64 tp) { return QStringLiteral("custpick:") + _pickTp(tp); }

// Each word of the query must occur in some field, but not all in the same one: "blue 05" matches
// the name "Blue Shop" with the phone "0512". Case does not count, and a query of blanks matches
// everything.
bool Data::tokenHas(const QString &query, const QStringList &fields)
{
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    const QStringList pieces = query.split(blanks, Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        const QString needle = piece.toLower();
        const bool found = std::any_of(fields.begin(), fields.end(),
                                       [&](const QString &field) { return field.toLower().contains(needle); });
        if (!found)
            return false;
    }
    return true;
}

namespace {

template <typename T>
std::optional<QList<T>> _peek(const QString &scopedKey)
{
    const auto it = Data::_lastLists.constFind(scopedKey);
    // A missing entry and a null one both mean not loaded. A loaded list without rows comes back
    // as an empty list, which is a different answer.
    if (it == Data::_lastLists.constEnd() || !*it)
        return std::nullopt;
    return JsView::wrapAll<T>(Js::rows(**it));
}

}

std::optional<QList<CustRow>> Data::peekAccountList(qint64 tp) { return _peek<CustRow>(k(custPickList(tp))); }

std::optional<QList<EntryAccountRow>> Data::peekEntryList(qint64 opt)
{
    return _peek<EntryAccountRow>(k(QStringLiteral("entryacc:") + QString::number(opt)));
}

QCoro::Task<std::optional<double>> Data::creditLimitOf(qint64 accountId)
{
    if (accountId <= 0)
        co_return std::nullopt;
    try {
        // The limit is read from the list of type 22, in memory first and then in the store. The
        // server is not asked, so an account missing from that list has no known limit.
        std::optional<QList<CustRow>> rows = peekAccountList(22);
        if (!rows)
            rows = co_await _cachedList<CustRow>(k(custPickList(22)));
        if (!rows)
            co_return std::nullopt;
        for (const CustRow &row : *rows) {
            if (row.aid() == accountId)
                co_return row.creditLimit();
        }
    } catch (...) {
        // A limit that cannot be read is no limit; the sale goes on.
    }
    co_return std::nullopt;
}

QCoro::Task<QList<PartyRow>> Data::customers()
{
    return _throughList<PartyRow>(customersList(), [] { return Api::customers(); },
                                  QStringLiteral("svc.custList"));
}

namespace {

template <typename T>
QList<T> _matching(const QList<T> &rows, const QString &term, std::initializer_list<const char16_t *> fields)
{
    if (term.isEmpty())
        return rows;
    QList<T> found;
    for (const T &row : rows) {
        // Only the named fields are searched, so a word found elsewhere in the row does not count.
        QStringList texts;
        for (const char16_t *field : fields)
            texts << row.js.s(field);
        if (Data::tokenHas(term, texts))
            found.append(row);
    }
    return found;
}

}

QCoro::Task<QList<CustRow>> Data::accountList(qint64 tp, QString term)
{
    term = term.trimmed();
    const QString key = custPickList(tp);
    if (!AppSession::offline()) {
        try {
            // The answer to a term is only part of the list, so it is returned without going
            // through the key; otherwise it could take the place of the whole list.
            if (!term.isEmpty())
                co_return co_await Api::accountList(tp, term);
            co_return co_await _fetchBalanceList<CustRow>(key, [tp] { return Api::accountList(tp, QString()); });
        } catch (const NetFault &) {
        }
        _fellBack();
    }
    const auto rows = co_await _cachedList<CustRow>(k(key));
    if (!rows)
        throw OfflineDataMissing(L::t(QStringLiteral("svc.custDir")));
    // Offline the term is matched here, over these four fields. An empty term gives the whole
    // stored list.
    co_return _matching(*rows, term, {u"Name", u"No", u"Code", u"Phone"});
}

QCoro::Task<QList<EntryAccountRow>> Data::_entryAccounts(QString term, qint64 opt)
{
    QList<EntryAccountRow> rows = co_await Api::entryAccountList(term, opt);
    // Types 2 and 32 are taken out before the rows reach either caller, so the whole list and the
    // answers to a term leave out the same accounts.
    rows.removeIf([](const EntryAccountRow &row) { return row.aType() == 2 || row.aType() == 32; });
    co_return rows;
}

QCoro::Task<QList<EntryAccountRow>> Data::entryAccountList(QString term, qint64 opt)
{
    term = term.trimmed();
    const QString key = QStringLiteral("entryacc:") + QString::number(opt);
    if (!AppSession::offline()) {
        try {
            if (!term.isEmpty())
                co_return co_await _entryAccounts(term, opt);
            co_return co_await _fetchBalanceList<EntryAccountRow>(key, [opt] { return _entryAccounts(QString(), opt); });
        } catch (const NetFault &) {
        }
        _fellBack();
    }
    const auto rows = co_await _cachedList<EntryAccountRow>(k(key));
    // Only a list that was never stored raises the error; a stored list where nothing matches
    // gives an empty result.
    if (!rows)
        throw OfflineDataMissing(L::t(QStringLiteral("svc.accList")));
    co_return _matching(*rows, term, {u"Name", u"No"});
}
