#include "data/Data.h"
#include "data/DataThrough.h"

#include "net/Api.h"

namespace {

const QString unitCodesKey = QStringLiteral("unitcodes");

}

QCoro::Task<UnitCodes> Data::unitCodesMap(bool refresh)
{
    if (!refresh && _unitCodes && _unitCodesScope == AppSession::scope())
        co_return std::as_const(_unitCodes);
    std::optional<QList<UnitCodeItem>> rows;
    if (refresh && !AppSession::offline()) {
        bool fault = false;
        try {
            rows = co_await Api::unitCodes();
        } catch (const NetFault &) {
            fault = true;
        }
        if (fault)
            _fellBack();
        else if (rows)
            co_await LocalStore::setChunked(k(unitCodesKey), _objectsOf(*rows), {}, false);
    }
    if (!rows)
        rows = co_await _cachedList<UnitCodeItem>(k(unitCodesKey));
    if (!rows)
        co_return UnitCodes();
    _unitCodes = std::make_shared<const UnitCodeTable>(*rows);
    _unitCodesScope = AppSession::scope();
    co_return std::as_const(_unitCodes);
}

std::optional<UnitCodeTable::Match> Data::matchUnitCode(const UnitCodes &table, const QString &code,
                                                        const QSet<qint64> &itemIds)
{
    if (!table)
        return std::nullopt;
    return table->match(code, itemIds);
}
