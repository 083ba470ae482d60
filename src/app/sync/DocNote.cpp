/*
 * Builds document notes from title, number and user text, and keeps notes within the length limit.
 * stamp() writes a dash where the number is unknown, and withNumber() later finds that dash by the
 * same separators, so the two must agree on them.
 */
#include "sync/DocNote.h"

namespace {

const QString _unknownNumber = QStringLiteral("\u2014");
const QString _separator = QStringLiteral(" : ");
const QString _noteSeparator = QStringLiteral(" :: ");

QString _trimmedEnd(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    text.truncate(end);
    return text;
}

void _fitLineNotes(const JsonValue &lines)
{
    if (!lines.isList())
        return;
    for (const JsonValue &line : *lines.list()) {
        if (!line.isObject())
            continue;
        JsonValue *note = line.object()->find(u"GetNote");
        if (note && note->isText() && note->text().size() > DocNote::limit)
            *note = DocNote::fit(note->text());
    }
}

}

QString DocNote::fit(const QString &text)
{
    if (text.size() <= limit)
        return text;
    // A cut right after a high surrogate would leave half a character, so it moves one unit back.
    const qsizetype cut = text[limit - 1].isHighSurrogate() ? limit - 1 : limit;
    return _trimmedEnd(text.left(cut));
}

void DocNote::capPayload(JsonObject &payload)
{
    if (JsonValue *note = payload.find(u"GetNote"); note && note->isText())
        *note = fit(note->text());
    _fitLineNotes(payload.value(u"MatsLS"));
    _fitLineNotes(payload.value(u"Lines"));
}

// Title Sale, no number and the note urgent give "Sale : — :: urgent"; with an empty title the
// text starts at the number.
QString DocNote::stamp(const QString &title, const std::optional<QString> &number, const QString &userNote)
{
    const QString shownNumber = number ? number->trimmed() : QString();
    const QString middle = shownNumber.isEmpty() ? _unknownNumber : shownNumber;
    const QString head = title.trimmed().isEmpty() ? middle : title.trimmed() + _separator + middle;
    const QString note = userNote.trimmed();
    return note.isEmpty() ? head : fit(head + _noteSeparator + note);
}

void DocNote::withNumber(JsonObject &payload, const QString &number)
{
    const QString trimmed = number.trimmed();
    JsonValue *note = payload.find(u"GetNote");
    if (trimmed.isEmpty() || !note || !note->isText() || note->text().isEmpty())
        return;
    const QString text = note->text();
    const QString marker = _separator + _unknownNumber;
    const qsizetype at = text.indexOf(marker);
    // A dash after the note separator belongs to the user's own words and stays. With number 125,
    // "Sale : — :: urgent" becomes "Sale : 125 :: urgent".
    if (at < 0 || text.left(at).contains(_noteSeparator))
        return;
    *note = fit(text.left(at) + _separator + trimmed + text.mid(at + marker.size()));
}
