/*
 * Holds the shared patterns for reading through the cache: fetch when online, save the reply,
 * return it, and on a NetFault call _fellBack and read the stored copy. _through does this for one
 * object, _throughArr and _throughList for rows, and the list versions share _offlineRows and
 * _cachedList for the fallback. If nothing is stored they throw OfflineDataMissing with the
 * translated title. _onlineOnly is the opposite case, a call with no stored copy to turn to.
 */
#pragma once

// The cache-through reads of the data service, for its own sources only.

#include "core/L.h"
#include "data/BalanceGuard.h"
#include "data/Data.h"
#include "data/LocalStore.h"
#include "data/OfflineDataMissing.h"
#include "net/HttpStatusError.h"
#include "net/NetFault.h"
#include "net/ServerRefusal.h"
#include "session/AppSession.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

template <typename T>
JsonListPtr Data::_objectsOf(const QList<T> &models)
{
    auto list = JsonList::create();
    list->reserve(size_t(models.size()));
    for (const T &model : models)
        list->push_back(JsonValue(model.toJson()));
    return list;
}

// A large catalogue's map of rows just fetched (prices, categories, balances) is made on a
// worker, so the window keeps painting. Rows read from the cache are shared with other readers
// on this thread, whose lookups move the objects' search hints: they are mapped here.
template <typename Map, typename Row>
QCoro::Task<Map> madeAside(Map (*make)(const QList<Row> &), QList<Row> rows)
{
    // The rows are moved into the worker's call, so this coroutine no longer touches them while
    // make runs on the other thread.
    const Map made = co_await QtConcurrent::run(make, std::move(rows));
    co_return made;
}

template <typename T>
QList<T> Data::_rowsOf(const JsonListPtr &list, const Make<T> &make)
{
    QList<T> rows;
    if (!list)
        return rows;
    for (const Js &row : Js::rows(*list))
        rows.append(make(row));
    return rows;
}

// Has no fallback of its own: whatever the fetch throws goes to the caller, with _lastLists and
// the store left as they were.
template <typename T>
QCoro::Task<QList<T>> Data::_fetchBalanceList(QString key, FetchList<T> fetch)
{
    // Held until the coroutine ends, so the fetch and the save of its rows stay under one guard.
    // Without a name it would be released at the end of this statement.
    const BalanceGuard lock = co_await balanceAcquire();
    QList<T> rows = co_await fetch();
    const JsonListPtr objects = _objectsOf(rows);
    _lastLists.insert(k(key), objects);
    co_await _putBalanceList(key, objects);
    co_return rows;
}

template <typename T>
QCoro::Task<std::optional<T>> Data::_through(QString key, Fetch<T> fetch, QString title, Make<T> make)
{
    if (!AppSession::offline()) {
        try {
            std::optional<T> got = co_await fetch();
            // An empty reply is returned but not saved, so an earlier stored copy survives it.
            if (got)
                co_await LocalStore::set(k(key), JsonValue(got->toJson()));
            co_return got;
        } catch (const NetFault &) {
        }
        // Reached only after a NetFault, since the try block returns on success and other
        // exceptions leave the method.
        _fellBack();
    }
    _refuseOnlineOnly();
    const JsonObjectPtr cached = co_await LocalStore::getMap(k(key));
    if (!cached)
        throw OfflineDataMissing(L::t(title));
    co_return make(Js(cached));
}

template <typename T>
QCoro::Task<QList<T>> Data::_throughArr(QString key, FetchList<T> fetch, QString title, Make<T> make, bool aside)
{
    if (!AppSession::offline()) {
        try {
            QList<T> got = co_await fetch();
            // Empty lists are saved too, so offline an empty list that was fetched once is a valid
            // answer and does not throw.
            const JsonValue rows(_objectsOf(got));
            if (aside)
                co_await LocalStore::setAside(k(key), rows);
            else
                co_await LocalStore::set(k(key), rows);
            co_return got;
        } catch (const NetFault &) {
        }
        _fellBack();
    }
    co_return co_await _offlineRows<T>(key, title, make);
}

template <typename T>
QCoro::Task<QList<T>> Data::_throughList(QString key, FetchList<T> fetch, QString title, Make<T> make)
{
    if (!AppSession::offline()) {
        try {
            if (!_isBalanceList(key)) {
                QList<T> got = co_await fetch();
                co_await LocalStore::setChunked(k(key), _objectsOf(got));
                co_return got;
            }
            // Taken before the fetch, so the rows are both read and stored under the guard. On a
            // NetFault it is released before _fellBack and the cached read.
            BalanceGuard lock = co_await balanceAcquire();
            QList<T> got = co_await fetch();
            co_await _putBalanceList(key, _objectsOf(got));
            co_return got;
        } catch (const NetFault &) {
        }
        _fellBack();
    }
    co_return co_await _offlineRows<T>(key, title, make);
}

template <typename T>
QCoro::Task<QList<T>> Data::_offlineRows(QString key, QString title, Make<T> make)
{
    _refuseOnlineOnly();
    std::optional<QList<T>> rows = co_await _cachedList<T>(k(key), make);
    if (!rows)
        throw OfflineDataMissing(L::t(title));
    co_return std::move(*rows);
}

// The key must already have gone through k(), as it is used unchanged. Returns nullopt for a
// missing list, which keeps it apart from a stored list with no rows.
template <typename T>
QCoro::Task<std::optional<QList<T>>> Data::_cachedList(QString scopedKey, Make<T> make, bool hot)
{
    const JsonListPtr cached = co_await LocalStore::getList(scopedKey, hot);
    if (!cached)
        co_return std::nullopt;
    co_return _rowsOf(cached, make);
}

template <typename R>
QCoro::Task<R> Data::_onlineOnly(std::function<QCoro::Task<R>()> fetch, QString title)
{
    if (AppSession::offline())
        throw ServerRefusal(L::f(QStringLiteral("svc.liveOnly"), {title}));
    bool serverOld = false;
    try {
        co_return co_await fetch();
    } catch (const HttpStatusError &) {
        // A status code shows that the server did answer, so this path refuses the call without
        // markOffline. Only a NetFault goes on to that.
        serverOld = true;
    } catch (const NetFault &) {
    }
    if (serverOld)
        throw ServerRefusal(L::f(QStringLiteral("svc.serverOld"), {title}));
    markOffline();
    throw ServerRefusal(L::f(QStringLiteral("svc.onlineDropped"), {title}));
}
