#pragma once

#include "net/Js.h"

#include <QList>

#include <optional>

// The base of every server response and row model: one view over a shared
// JSON object, read afresh on every access. A model's JSON form is that very
// object, so a cached model and a fresh one over the same map agree.
class JsView {
public:
    Js js;

    const JsonObjectPtr &toJson() const { return js.map(); }

    template <typename Model>
    static QList<Model> wrapAll(const QList<Js> &views)
    {
        QList<Model> models;
        models.reserve(views.size());
        for (const Js &view : views)
            models.append(Model(view));
        return models;
    }

    template <typename Model>
    static std::optional<Model> wrapN(const std::optional<Js> &view)
    {
        return view ? std::optional<Model>(Model(*view)) : std::nullopt;
    }

    template <typename Model>
    static std::optional<QList<Model>> wrapAllN(const std::optional<QList<Js>> &views)
    {
        return views ? std::optional<QList<Model>>(wrapAll<Model>(*views)) : std::nullopt;
    }

protected:
    explicit JsView(Js view) : js(std::move(view)) {}
};

// Typed getters, one per server key. The key is spelled as the server spells
// it; lookup ignores case. Each names its reader's default or the one given.
#define JS_INT(name, key) qint64 name() const { return js.i(u"" key); }
#define JS_INT_OR(name, key, fallback) qint64 name() const { return js.i(u"" key, fallback); }
#define JS_REAL(name, key) double name() const { return js.d(u"" key); }
#define JS_REAL_OR(name, key, fallback) double name() const { return js.d(u"" key, fallback); }
#define JS_TEXT(name, key) QString name() const { return js.s(u"" key); }
#define JS_TEXT_OR(name, key, fallback) QString name() const { return js.s(u"" key, QStringLiteral(fallback)); }
#define JS_TEXT_N(name, key) std::optional<QString> name() const { return js.sn(u"" key); }
#define JS_BOOL(name, key) bool name() const { return js.b(u"" key); }
#define JS_BIT(name, key, bit) bool name() const { return (quint64(js.i(u"" key)) >> (bit)) & 1u; }
#define JS_CHILD(Model, name, key) Model name() const { return Model(js.o(u"" key)); }
#define JS_CHILD_N(Model, name, key) std::optional<Model> name() const { return wrapN<Model>(js.oN(u"" key)); }
#define JS_LIST(Model, name, key) QList<Model> name() const { return wrapAll<Model>(js.list(u"" key)); }
// A model class's head: the constructor every model has.
#define JS_MODEL(Model) \
public: \
    explicit Model(Js view) : JsView(std::move(view)) {}
