/*
 * Unpacks one server object into a compact shared row and rebuilds an equivalent object from it.
 * The constructor reads the numbers, notes which keys came, and hands six optional texts to
 * _setTexts, which packs them into one buffer; _text cuts a single field back out. The buffer is
 * not edited in place: arrangeNames and dropFoto decode the texts, change the array and pack it
 * again. Both are const yet alter the row that copies share.
 */
#include "net/PosItem.h"

#include "net/ItemNames.h"
#include "net/JsonObject.h"

namespace {

// Every key in the order the server writes them.
enum Key { Mid, Uid, ClassTax, KNum, KCode, KANa, KENa, KUnitName, KFoto, Price, SalePrice, MatBalance, TaxRateLn, Cu, Unit, keyCount };
// Literal texts: a key copied into each of a hundred thousand objects allocates nothing.
const QString keys[keyCount] = {
    QStringLiteral("GetMID"),       QStringLiteral("GetUID"),      QStringLiteral("GetClassTax"),
    QStringLiteral("GetNum"),       QStringLiteral("GetCode"),     QStringLiteral("GetANa"),
    QStringLiteral("GetENa"),       QStringLiteral("GetUnitName"), QStringLiteral("GetFoto"),
    QStringLiteral("GetPrice"),     QStringLiteral("GetSalePrice"), QStringLiteral("GetMatBalance"),
    QStringLiteral("GetTaxRateLn"), QStringLiteral("GetCu"),       QStringLiteral("GetUnit")};

// The member under the key in any case, null included; none when the key is absent.
const JsonValue *member(const JsonObject &object, QStringView key)
{
    // The exact spelling is tried first; an absent or differently cased key costs a walk over the
    // whole object.
    if (const JsonValue *exact = object.find(key))
        return exact;
    for (const JsonObject::Entry &entry : object)
        if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
            return &entry.second;
    return nullptr;
}

// The 15 keys use bits 0 to 14 of a quint16, so there is room for one more key before the masks
// must widen.
constexpr quint16 bit(Key key) { return quint16(1u << key); }

}

PosItem::PosItem(Js view) : row_(std::make_shared<Row>())
{
    Row &row = *row_;
    row.mid = view.i(u"GetMID");
    row.uid = view.i(u"GetUID");
    row.classTax = view.i(u"GetClassTax");
    row.price = view.d(u"GetPrice");
    row.salePrice = view.d(u"GetSalePrice");
    row.matBalance = view.d(u"GetMatBalance");
    row.taxRateLn = view.d(u"GetTaxRateLn");
    row.cu = view.d(u"GetCu", 1.0);
    row.unit = view.d(u"GetUnit", 1.0);
    row.namesSwapped = item_names::arrangedFor(view, QStringLiteral("en"));
    for (int key = 0; key < keyCount; ++key)
        if (const JsonValue *value = member(*view.map(), keys[key])) {
            // A key sent as null still counts as present. The whole bit may also be set for ids
            // and texts, but toJson reads it for the reals alone.
            row.present |= bit(Key(key));
            if (value->isInt())
                row.whole |= bit(Key(key));
        }
    std::array<std::optional<QString>, fieldCount> texts;
    // Relies on Field and the keys from KNum to KFoto having the same order: Foto is 5, and 3 + 5
    // gives KFoto, 8.
    for (int field = 0; field < fieldCount; ++field)
        texts[size_t(field)] = view.sn(keys[KNum + field]);
    _setTexts(row, texts);
}

// Lays the texts end to end and replaces the row's buffer, ends and missing bits together. With
// "12", no code and "AB" as the first three fields, ends begins 2, 2, 4 and bit 1 of missing is
// set. Lengths are UTF-8 bytes, not characters.
void PosItem::_setTexts(Row &row, const std::array<std::optional<QString>, fieldCount> &texts)
{
    std::array<QByteArray, fieldCount> encoded;
    qsizetype length = 0;
    for (int field = 0; field < fieldCount; ++field) {
        if (const std::optional<QString> &text = texts[size_t(field)])
            encoded[size_t(field)] = text->toUtf8();
        length += encoded[size_t(field)].size();
    }
    std::unique_ptr<char[]> joined;
    if (length > 0)
        joined = std::make_unique_for_overwrite<char[]>(size_t(length));
    qsizetype at = 0;
    row.missing = 0;
    for (int field = 0; field < fieldCount; ++field) {
        if (texts[size_t(field)]) {
            const QByteArray &bytes = encoded[size_t(field)];
            std::copy_n(bytes.constData(), bytes.size(), joined.get() + at);
            at += bytes.size();
        } else {
            row.missing |= quint8(1u << field);
        }
        row.ends[size_t(field)] = quint32(at);
    }
    row.texts = std::move(joined);
}

std::optional<QString> PosItem::_text(Field field) const
{
    const Row &row = *row_;
    if (row.missing & (1u << field))
        return std::nullopt;
    // A missing field repeats the end before it, just as an empty one does, so only the missing
    // bit tells them apart.
    const quint32 from = field == 0 ? 0 : row.ends[size_t(field) - 1];
    // A text present but empty stays an empty text, not a null one.
    const char *all = row.texts ? row.texts.get() : "";
    return QString::fromUtf8(all + from, row.ends[size_t(field)] - from);
}

std::array<std::optional<QString>, PosItem::fieldCount> PosItem::_texts() const
{
    std::array<std::optional<QString>, fieldCount> texts;
    for (int field = 0; field < fieldCount; ++field)
        texts[size_t(field)] = _text(Field(field));
    return texts;
}

JsonObjectPtr PosItem::toJson() const
{
    const Row &row = *row_;
    const std::array<std::optional<QString>, fieldCount> texts = _texts();
    // Built in the Arabic order, then put back in the order held, so the object carries its mark.
    const bool swapped = row.namesSwapped;
    // A real that came as 5 goes back as an integer rather than as a floating value.
    const auto real = [&](Key key, double value) {
        return row.whole & bit(key) ? JsonValue(qint64(value)) : JsonValue(value);
    };
    const auto names = bit(KANa) | bit(KENa);
    // The values must stand in the order of Key, since the loop below pairs them with keys by
    // index.
    const JsonValue values[keyCount] = {
        row.mid,           row.uid,          row.classTax,
        texts[Num],        texts[Code],      texts[swapped ? ENa : ANa],
        texts[swapped ? ANa : ENa],          texts[UnitName], texts[Foto],
        real(Price, row.price),              real(SalePrice, row.salePrice),
        real(MatBalance, row.matBalance),    real(TaxRateLn, row.taxRateLn),
        real(Cu, row.cu),  real(Unit, row.unit)};
    auto object = JsonObject::create();
    object->reserve(keyCount + 1);
    for (int key = 0; key < keyCount; ++key) {
        // Once either name key came, both are written: a swap moves a text to the other key while
        // the present bits stay as they were.
        const bool written = (row.present & bit(Key(key))) || ((row.present & names) && (bit(Key(key)) & names));
        if (written)
            object->insert(keys[key], values[key]);
    }
    return item_names::arranged(Js(object), swapped ? QStringLiteral("en") : QStringLiteral("ar")).map();
}

bool PosItem::namesArrangedFor(const QString &langCode) const
{
    // Every language but "ar" wants the swapped order, so going from "en" to "fr" changes nothing.
    return row_->namesSwapped == (langCode != QLatin1String("ar"));
}

void PosItem::arrangeNames(const QString &langCode) const
{
    // Without this test a second call, perhaps through another copy, would swap the names back.
    if (namesArrangedFor(langCode))
        return;
    std::array<std::optional<QString>, fieldCount> texts = _texts();
    std::swap(texts[ANa], texts[ENa]);
    _setTexts(*row_, texts);
    row_->namesSwapped = !row_->namesSwapped;
}

void PosItem::dropFoto() const
{
    if (row_->missing & (1u << Foto))
        return;
    std::array<std::optional<QString>, fieldCount> texts = _texts();
    // The present bit is left alone, so toJson still writes a "GetFoto" key that the server sent,
    // now without its text.
    texts[Foto].reset();
    _setTexts(*row_, texts);
}
