#pragma once

#include "net/PosItem.h"

#include <QByteArrayList>
#include <QList>
#include <QString>
#include <QStringView>

// The test of a typed search: every word of the term must occur in an item's
// search text, in any order. An empty term accepts every item.
class ItemMatcher {
public:
    explicit ItemMatcher(QStringView term);

    bool operator()(const PosItem &item) const;
    bool acceptsText(QStringView searchText) const;
    // The same test of a search text in UTF-8.
    bool acceptsUtf8(QByteArrayView searchText) const;
    bool acceptsAll() const { return words_.isEmpty(); }
    const QByteArrayList &wordsUtf8() const { return wordsUtf8_; }

private:
    QStringList words_;
    QByteArrayList wordsUtf8_;
};
