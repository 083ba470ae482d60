#pragma once

#include "net/PosItem.h"

#include <QHash>
#include <QString>
#include <memory>

// The lower-cased search text of each catalogue item object, made once and
// kept while the object lives. The fields are joined by U+0001 so that a word
// never matches across two of them.
class ItemKeys {
public:
    static constexpr QChar separator = QChar(0x0001);

    static const QString &of(const PosItem &item);
    static QString make(const PosItem &item);

    static qsizetype sizeForTest();
    static void resetForTest();

private:
    struct Entry {
        std::weak_ptr<JsonObject> owner;
        QString text;
    };
    static QHash<const JsonObject *, Entry> &entries();
    static void _dropDead();
};
