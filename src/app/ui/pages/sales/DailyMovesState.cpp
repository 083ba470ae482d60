/*
 * Reads the documents of a period and turns them into the flat line sequence a list can show.
 * Lines refer to documents by position in moves, so a new read makes earlier lines stale and they
 * must be built again. The grand total is summed from moves directly and does not depend on the
 * lines.
 */
#include "ui/pages/sales/DailyMovesState.h"

#include "core/Clock.h"
#include "core/Fmt.h"
#include "core/L.h"
#include "data/Data.h"
#include "net/UserInfo.h"
#include "session/AppSession.h"
#include "ui/ListLayout.h"
#include "ui/TextOf.h"
#include "ui_kit/C.h"

#include <QHash>
#include <QStringList>

DailyMovesState::DailyMovesState()
{
    const QDate today = Clock::now().date();
    from = today;
    to = today;
}

QCoro::Task<> DailyMovesState::_load()
{
    const QString first = Fmt::day(QDateTime(from, QTime(0, 0)));
    const QString last = Fmt::day(QDateTime(to, QTime(0, 0)));
    QList<DailyMoveRow> read = co_await Data::dailyMoves(first, last, AppSession::user().branchId());
    // Filtering a local copy first means a read that throws leaves moves and loaded as they were.
    read.removeIf([](const DailyMoveRow &move) { return move.isDelete(); });
    moves = read;
    loaded = true;
}

QList<DailyMovesState::Line> DailyMovesState::_items() const
{
    QList<qint64> order;
    QHash<qint64, QList<int>> byType;
    for (int i = 0; i < moves.size(); ++i) {
        const qint64 tp = moves[i].tp();
        // The hash has no dependable order, so the types are also listed as they first occur.
        if (!byType.contains(tp))
            order << tp;
        byType[tp] << i;
    }
    QList<Line> lines;
    for (const qint64 tp : std::as_const(order)) {
        const QList<int> &members = byType[tp];
        // Types 7, 8, 7 with nets 10, 5, 20 give title 7 (move 0, count 2, total 30), documents 0
        // and 2, then title 8 (move 1, count 1, total 5) and document 1. Alternation restarts
        // under each title, so here only document 2 is marked.
        Line title{.title = true, .tp = tp, .move = members.first(), .count = int(members.size())};
        for (const int member : members)
            title.total += moves[member].net();
        lines << title;
        for (int i = 0; i < members.size(); ++i)
            lines << Line{.tp = tp, .move = members[i], .alternate = i % 2 == 1};
    }
    return lines;
}

double DailyMovesState::total() const
{
    double sum = 0;
    for (const DailyMoveRow &move : moves)
        sum += move.net();
    return sum;
}

QColor DailyMovesState::_tpColor(qint64 tp)
{
    switch (tp) {
    case 7:
        return C::accent();
    case 8:
    case 20:
    case 42:
        return C::amber();
    case 21:
    case 23:
        return C::danger();
    case 22:
    case 43:
        return C::success();
    default:
        return C::ink();
    }
}

QString DailyMovesState::titleOf(const DailyMoveRow &first, int count)
{
    const QString name = textOf(first.typeName());
    // Without a type name the number stands in: type 7 with three documents reads "7 (3)".
    return (name.isEmpty() ? QString::number(first.tp()) : name) + QStringLiteral(" (") + QString::number(count)
           + QStringLiteral(")");
}

QString DailyMovesState::documentOf(const DailyMoveRow &move)
{
    const QString number = textOf(move.num());
    return textOf(move.typeName()) + (number.trimmed().isEmpty() ? QString() : u' ' + number);
}

QString DailyMovesState::detailOf(const DailyMoveRow &move)
{
    return list_layout::dotted(
        {L::ltr(textOf(move.date())), L::ltr(textOf(move.doc())), L::ltr(textOf(move.branch()))});
}
