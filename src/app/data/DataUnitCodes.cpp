#include "data/Data.h"
#include "data/DataThrough.h"

#include "core/HeapTuning.h"
#include "net/Api.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace {

const QString unitCodesKey = QStringLiteral("unitcodes");

// Runs on a worker: the rows are read by nothing else meanwhile.
UnitCodes tableOf(QList<UnitCodeItem> rows) { return std::make_shared<const UnitCodeTable>(rows); }

QFuture<UnitCodes> &making()
{
    static QFuture<UnitCodes> future;
    return future;
}

// A large catalogue's table holds a hundred thousand items: it is made on a worker, one at a
// time, since two makers could be reading the same cached rows.
QCoro::Task<UnitCodes> madeAside(QList<UnitCodeItem> rows)
{
    while (making().isRunning()) {
        QFuture<UnitCodes> earlier = making();
        co_await earlier;
    }
    making() = QtConcurrent::run(&tableOf, std::move(rows));
    QFuture<UnitCodes> mine = making();
    UnitCodes made = co_await mine;
    co_return made;
}

// The table a refresh replaced is let go of on a worker; a holder left on this thread frees it here.
void dropAside(UnitCodes old)
{
    if (old.use_count() == 1)
        (void)QtConcurrent::run([old = std::move(old)]() mutable {
            old.reset();
            HeapTuning::giveBack();
        });
}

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
        else if (rows) {
            const JsonListPtr objects = co_await madeAside(&_objectsOf<UnitCodeItem>, *rows);
            co_await LocalStore::setChunked(k(unitCodesKey), objects, {}, false);
        }
    }
    if (!rows)
        rows = co_await _cachedList<UnitCodeItem>(k(unitCodesKey));
    if (!rows)
        co_return UnitCodes();
    UnitCodes made = co_await madeAside(*std::move(rows));
    // The rows, as decoded, were let go of on the worker that made the table.
    HeapTuning::giveBack();
    dropAside(std::exchange(_unitCodes, std::move(made)));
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
