#pragma once

#include <QByteArray>
#include <QString>
#include <variant>

// One value as SQLite stores it: nothing, a whole number, a real, a text or bytes.
using SqlValue = std::variant<std::monostate, qint64, double, QString, QByteArray>;
