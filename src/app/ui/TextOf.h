#pragma once

#include <QString>
#include <optional>

// A text the server may leave out, blank when it did.
inline QString textOf(const std::optional<QString> &value) { return value.value_or(QString()); }
