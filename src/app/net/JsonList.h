#pragma once

#include "net/JsonValue.h"

#include <vector>

// A JSON list, shared through JsonListPtr like objects are.
class JsonList : public std::vector<JsonValue> {
public:
    using std::vector<JsonValue>::vector;

    static JsonListPtr create() { return std::make_shared<JsonList>(); }
};
