#pragma once

#include "net/Json.h"

#include <initializer_list>
#include <utility>

namespace test_support {

// A JSON object of the entries in their order, as payloads are written.
inline JsonObjectPtr object(std::initializer_list<std::pair<QString, JsonValue>> entries)
{
    auto o = JsonObject::create();
    for (const auto &[key, value] : entries)
        o->insert(key, value);
    return o;
}

inline JsonListPtr list(std::initializer_list<JsonValue> values)
{
    auto l = JsonList::create();
    for (const JsonValue &v : values)
        l->push_back(v);
    return l;
}

}
