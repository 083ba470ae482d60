#pragma once

#include <QString>
#include <ostream>

// Lets failing expectations show texts as text instead of UTF-16 units.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
