#include "data/Data.h"

#include <QRegularExpression>

QString Data::_pickTp(qint64 tp) { return QString::number(tp == 23 ? 22 : tp); }

QString Data::custPickList(qint64 tp) { return QStringLiteral("custpick:") + _pickTp(tp); }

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
