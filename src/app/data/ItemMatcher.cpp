/*
 * Cuts the term into lower-cased words once, in the constructor, and keeps each as UTF-16 and as
 * UTF-8, so either form of search text is tested without conversion. The texts must be lower-cased
 * already.
 */
#include "data/ItemMatcher.h"

#include "data/ItemKeys.h"

ItemMatcher::ItemMatcher(QStringView term)
{
    qsizetype start = -1;
    // One step past the end counts as a blank and so closes the last word: "ab c" yields "ab" at 2
    // and "c" at 4.
    for (qsizetype i = 0; i <= term.size(); ++i) {
        const bool blank = i == term.size() || term[i] == u' ' || term[i] == u'\t';
        if (!blank && start < 0)
            start = i;
        else if (blank && start >= 0) {
            words_ << term.mid(start, i - start).toString().toLower();
            wordsUtf8_ << words_.last().toUtf8();
            start = -1;
        }
    }
}

bool ItemMatcher::acceptsText(QStringView searchText) const
{
    for (const QString &word : words_)
        if (!searchText.contains(word))
            return false;
    return true;
}

bool ItemMatcher::acceptsUtf8(QByteArrayView searchText) const
{
    for (const QByteArray &word : wordsUtf8_)
        if (!searchText.contains(word))
            return false;
    return true;
}

bool ItemMatcher::operator()(const PosItem &item) const
{
    return acceptsAll() || acceptsText(ItemKeys::of(item));
}
