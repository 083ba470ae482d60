#pragma once

#include "net/JsView.h"
#include "net/ReadShortfall.h"
#include "net/SessionLost.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QtConcurrent/QtConcurrentRun>
#include <QString>

#include <exception>
#include <optional>

// Reply rules the endpoint methods share.
class ApiReply {
public:
    // The reply when its "ok" is true; otherwise ServerRefusal with the server's message,
    // or "svc.unexpected" when there is no reply or no message.
    static Js okOrRefuse(const std::optional<Js> &reply);

    // A read whose failures, all but a lost session, count as no answer: the screens then
    // fall back to what they have instead of showing an error.
    template <typename T>
    static QCoro::Task<std::optional<T>> quietly(QCoro::Task<std::optional<T>> read)
    {
        std::optional<T> answer;
        try {
            answer = co_await std::move(read);
        } catch (const SessionLost &) {
            throw;
        } catch (const std::exception &) {
            ReadShortfall::noteUnlessDefinite(std::current_exception());
            answer.reset();
        }
        co_return answer;
    }

    // One model per object element of the list under the key; none without a reply.
    template <typename Model>
    static QCoro::Task<QList<Model>> listOf(QCoro::Task<std::optional<Js>> request, QString key)
    {
        const std::optional<Js> reply = co_await std::move(request);
        co_return reply ? JsView::wrapAll<Model>(reply->list(key)) : QList<Model>();
    }

    // A model over the whole reply, or nothing.
    template <typename Model>
    static QCoro::Task<std::optional<Model>> viewOf(QCoro::Task<std::optional<Js>> request)
    {
        co_return JsView::wrapN<Model>(co_await std::move(request));
    }

    // A model over the object under the key, or nothing when the reply has none.
    template <typename Model>
    static QCoro::Task<std::optional<Model>> childOf(QCoro::Task<std::optional<Js>> request, QString key)
    {
        const std::optional<Js> reply = co_await std::move(request);
        co_return reply ? JsView::wrapN<Model>(reply->oN(key)) : std::nullopt;
    }

    // As listOf, with the item names arranged for the language the request was made in.
    template <typename Model>
    static QCoro::Task<QList<Model>> namedListOf(QCoro::Task<std::optional<Js>> request, QString key, QString lang)
    {
        const std::optional<Js> reply = co_await std::move(request);
        if (!reply)
            co_return QList<Model>();
        QList<Js> rows = reply->list(key);
        if (rows.size() < namedAsideFrom)
            co_return namedModelsOf<Model>(rows, lang);
        // A catalogue's page of a thousand items, just parsed and held by nothing else yet, has
        // its models made on a worker.
        const QList<Model> models = co_await QtConcurrent::run(&ApiReply::namedModelsOf<Model>, std::move(rows), lang);
        co_return models;
    }

    static constexpr qsizetype namedAsideFrom = 200;

    template <typename Model>
    static QList<Model> namedModelsOf(const QList<Js> &rows, const QString &lang)
    {
        QList<Model> models;
        models.reserve(rows.size());
        for (const Js &row : rows)
            models.append(Model(rawNamesOf(row, lang)));
        return models;
    }

    static QString formType();

private:
    static Js rawNamesOf(const Js &view, const QString &lang);
};
