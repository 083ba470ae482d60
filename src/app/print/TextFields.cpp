/*
 * Keeps the entries in a list and each key's position in a hash; no entry is removed, so the
 * positions stay valid.
 */
#include "print/TextFields.h"

TextFields::TextFields(std::initializer_list<QPair<QString, QString>> entries)
{
    for (const auto &[key, value] : entries)
        set(key, value);
}

void TextFields::set(const QString &key, const QString &value)
{
    const auto at = index_.constFind(key);
    if (at != index_.constEnd()) {
        entries_[*at].second = value;
        return;
    }
    index_.insert(key, entries_.size());
    entries_.append({key, value});
}

const QString *TextFields::find(const QString &key) const
{
    const auto at = index_.constFind(key);
    // Points into the list, so a later set() may invalidate it.
    return at == index_.constEnd() ? nullptr : &entries_[*at].second;
}
