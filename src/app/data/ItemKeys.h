#pragma once

#include "net/PosItem.h"

#include <QString>
#include <memory>
#include <unordered_map>

// The lower-cased search text of each catalogue item object, made once and
// kept while the object lives. The fields are joined by U+0001 so that a word
// never matches across two of them.
class ItemKeys {
public:
    static constexpr QChar separator = QChar(0x0001);

    // The reference stays good while the item lives.
    static const QString &of(const PosItem &item);
    static QString make(const PosItem &item);

    static qsizetype sizeForTest();
    static void resetForTest();

private:
    struct Entry {
        std::weak_ptr<JsonObject> owner;
        QString text;
    };
    static std::unordered_map<const JsonObject *, Entry> &entries();
    static void _dropDead();
};
