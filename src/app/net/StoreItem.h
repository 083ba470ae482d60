#pragma once

#include "net/Js.h"

#include <QString>

// A company the user can sign in to. A plain record, not a view.
struct StoreItem {
    QString slug;
    QString name;

    static StoreItem of(const Js &view) { return {view.s(u"Slug"), view.s(u"Name")}; }

    JsonObjectPtr toJson() const
    {
        return Js::build({{"Slug", slug}, {"Name", name}}).map();
    }

    friend bool operator==(const StoreItem &, const StoreItem &) = default;
};
