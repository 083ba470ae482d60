#pragma once

#include "net/PosItem.h"

#include <QString>
#include <array>
#include <memory>
#include <unordered_map>

// The lower-cased search text of each catalogue item, made once and
// kept while the item's row lives. The fields are joined by U+0001 so that a word
// never matches across two of them.
class ItemKeys {
public:
    static constexpr QChar separator = QChar(0x0001);

    // The reference stays good while the item lives.
    static const QString &of(const PosItem &item);
    static QString make(const PosItem &item);
    // The fields the text is made of, copied out of the item: a text made from them
    // reads no item, so it may be made on a worker.
    using Fields = std::array<JsonValue, 4>;
    static Fields fieldsOf(const PosItem &item);
    static QString make(const Fields &fields);

    static qsizetype sizeForTest();
    static void resetForTest();

private:
    struct Entry {
        std::weak_ptr<const void> owner;
        QString text;
    };
    static std::unordered_map<const void *, Entry> &entries();
    static void _dropDead();
};
