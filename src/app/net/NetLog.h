#pragma once

#include <QString>
#include <functional>

// The in-memory log of exchanges with the server.
class NetLog {
public:
    // Names the server in use on the report's "Base: " line; the start sequence replaces it.
    static inline std::function<QString()> base = [] { return QString(); };
};
