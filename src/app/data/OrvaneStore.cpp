/*
 * Keeps the day's tallies and a short list of recent customers as two LocalStore rows per scope.
 * addSale, addTake and addVisit each hand a small change to _bump, which reads the row, carries it
 * over if it belongs to today, applies the change and stores the result. touch rebuilds the
 * customer list from what recent() returns. Both write paths bump changed() only after the store
 * call has finished, so a listener that reloads finds the new figures.
 */
#include "data/OrvaneStore.h"

#include "core/Clock.h"
#include "data/LocalStore.h"
#include "net/IsoTime.h"
#include "net/Js.h"
#include "session/AppSession.h"

#include <cmath>

namespace {

// Whole numbers as they are, reals cut toward zero; anything else is 0.
qint64 wholeOf(const JsonValue &value)
{
    if (value.isInt())
        return value.integer();
    // Casting a real outside the qint64 range is undefined, so the bound stays just under the
    // limit of about 9.22e18. 2.9 gives 2 and -2.9 gives -2, while NaN and infinity fall through
    // to 0.
    if (value.isReal() && std::isfinite(value.real()) && std::fabs(value.real()) < 9.2e18)
        return static_cast<qint64>(std::trunc(value.real()));
    return 0;
}

double numberOf(const JsonValue &value)
{
    if (value.isInt())
        return double(value.integer());
    return value.isReal() ? value.real() : 0.0;
}

QDateTime parsedOrStart(const QString &text)
{
    // An unreadable time becomes midnight on 1 January 2000, so the entry is kept and merely looks
    // old.
    if (const auto parsed = IsoTime::parse(text))
        return *parsed;
    return QDateTime(QDate(2000, 1, 1), QTime(0, 0));
}

JsonValue textOrNull(const std::optional<QString> &text) { return text ? JsonValue(*text) : JsonValue(); }

JsonValue entryOf(const RecentCustomer &entry)
{
    auto object = JsonObject::create();
    object->insert("aid", entry.picked.accountId);
    object->insert("mid", entry.picked.customerId);
    object->insert("name", entry.picked.name);
    object->insert("phone", textOrNull(entry.picked.phone));
    object->insert("email", textOrNull(entry.picked.email));
    object->insert("bal", entry.picked.balance);
    object->insert("job", entry.job);
    object->insert("at", entry.at.toString(Qt::ISODateWithMs));
    return object;
}

}

QDateTime OrvaneStore::now() { return Clock::now(); }

IntNotifier *OrvaneStore::changed()
{
    static IntNotifier notifier;
    return &notifier;
}

QString OrvaneStore::_key(const QString &name) { return "vis." + name + '.' + AppSession::scope(); }

QString OrvaneStore::_day(const QDate &date)
{
    return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month(), 2, 10, QChar('0')).arg(date.day(), 2, 10, QChar('0'));
}

QCoro::Task<DayTally> OrvaneStore::today()
{
    const JsonValue stored = co_await LocalStore::get(_key("today"));
    DayTally tally;
    // The day is part of the row, not of the key. Yesterday's row therefore reads as zero tallies
    // here and stays stored until the next _bump replaces it.
    if (!stored.isObject() || stored.object()->value(u"day") != JsonValue(_day(now().date())))
        co_return tally;
    const JsonObject &row = *stored.object();
    tally.s = wholeOf(row.value(u"s"));
    tally.t = wholeOf(row.value(u"t"));
    tally.v = wholeOf(row.value(u"v"));
    tally.ss = numberOf(row.value(u"ss"));
    tally.ts = numberOf(row.value(u"ts"));
    co_return tally;
}

// A fresh object each time, so the first write of a new day starts from zero
// and the cached value is never changed in place.
QCoro::Task<> OrvaneStore::_bump(std::function<void(JsonObject &)> change)
{
    // Key and day are fixed before the first wait, so the read and the write use the same row and
    // the same date even if midnight passes in between.
    const QString key = _key("today");
    const QString day = _day(now().date());
    const JsonValue stored = co_await LocalStore::get(key);
    auto row = JsonObject::create();
    // Copying the whole row keeps the fields that this change does not touch: a sale leaves the
    // visits as they were.
    if (stored.isObject() && stored.object()->value(u"day") == JsonValue(day)) {
        for (const auto &[name, value] : *stored.object())
            row->insert(name, value);
    }
    row->insert("day", day);
    change(*row);
    co_await LocalStore::set(key, row);
    changed()->bump();
}

QCoro::Task<> OrvaneStore::addSale(double amount)
{
    // The amount is captured by value because the change runs only after _bump has waited for the
    // read. With s at 2 and ss at 150, a sale of 50 stores 3 and 200; on a new day it stores 1 and
    // 50.
    co_await _bump([amount](JsonObject &row) {
        row.insert("s", wholeOf(row.value(u"s")) + 1);
        row.insert("ss", numberOf(row.value(u"ss")) + amount);
    });
}

QCoro::Task<> OrvaneStore::addTake(double amount)
{
    co_await _bump([amount](JsonObject &row) {
        row.insert("t", wholeOf(row.value(u"t")) + 1);
        row.insert("ts", numberOf(row.value(u"ts")) + amount);
    });
}

QCoro::Task<> OrvaneStore::addVisit()
{
    co_await _bump([](JsonObject &row) { row.insert("v", wholeOf(row.value(u"v")) + 1); });
}

QCoro::Task<QList<RecentCustomer>> OrvaneStore::recent()
{
    const JsonValue stored = co_await LocalStore::get(_key("recent"));
    QList<RecentCustomer> out;
    if (!stored.isList())
        co_return out;
    for (const Js &row : Js::rows(*stored.list())) {
        RecentCustomer entry;
        entry.picked.accountId = row.i(u"aid");
        // An entry without an account id cannot be matched by touch, so it is dropped and
        // disappears from the row at the next write.
        if (entry.picked.accountId == 0)
            continue;
        entry.picked.customerId = row.i(u"mid");
        entry.picked.name = row.s(u"name");
        entry.picked.phone = row.sn(u"phone");
        entry.picked.email = row.sn(u"email");
        entry.picked.balance = row.d(u"bal");
        entry.job = row.s(u"job");
        entry.at = parsedOrStart(row.s(u"at"));
        out.append(entry);
    }
    co_return out;
}

QCoro::Task<> OrvaneStore::touch(Picked customer, QString job)
{
    if (customer.accountId == 0)
        co_return;
    QList<RecentCustomer> entries = co_await recent();
    // Removing the earlier entry first keeps each account in the list once, with its latest
    // details, job and time.
    entries.removeIf([&customer](const RecentCustomer &e) { return e.picked.accountId == customer.accountId; });
    entries.prepend(RecentCustomer{customer, job, now()});
    auto list = JsonList::create();
    // first() must not be asked for more than the list holds, hence the minimum. The new entry is
    // in front, so when a seventh account arrives the one at the end falls off.
    for (const RecentCustomer &entry : entries.first(std::min<qsizetype>(entries.size(), recentLimit)))
        list->push_back(entryOf(entry));
    co_await LocalStore::set(_key("recent"), list);
    changed()->bump();
}

void OrvaneStore::resetForTest()
{
    changed()->resetForTest();
}
