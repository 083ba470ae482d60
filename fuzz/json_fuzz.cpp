// Feeds arbitrary bytes to the JSON reader, then reads what it made the way the
// response models do. Besides crashes and sanitizer reports it traps on broken
// promises: a parsed value that the writer refuses (a non-finite real) or whose
// text does not read back to an equal value. A list read of a value that is not a
// list fails with TypeError, as the view promises.
#include "core/Errors.h"
#include "net/BookDefaults.h"
#include "net/Js.h"
#include "net/LoginResponse.h"
#include "net/PosItem.h"
#include "net/TransferDoc.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr int deepest = 6;

void readEvery(const Js &view, int depth)
{
    QStringList keys;
    for (const auto &[key, value] : *view.map())
        keys.append(key);
    for (const QString &key : keys) {
        view.i(key);
        view.d(key);
        view.s(key);
        view.sn(key);
        view.b(key);
        view.s(key.toUpper());
        if (depth >= deepest)
            continue;
        if (const std::optional<Js> child = view.oN(key))
            readEvery(*child, depth + 1);
        try {
            for (const Js &row : view.list(key))
                readEvery(row, depth + 1);
        } catch (const TypeError &) {
        }
    }
}

void readModels(const Js &view)
{
    const LoginResponse login(view);
    login.ok();
    login.message();
    login.yearStart();
    const UserInfo user = login.user();
    user.uid();
    user.workMode();
    user.name();
    user.isAdmin();
    try {
        login.branches();
    } catch (const TypeError &) {
    }
    const PosItem item(view);
    item.getMID();
    item.getPrice();
    item.getCu();
    item.getANa();
    const BookDefaults book(view);
    book.rateBase();
    book.fetchedAt();
    book.printAfterSave();
    book.book();
    const TransferDoc transfer(view);
    transfer.header();
    try {
        for (const Js &line : transfer.lines()) {
            TransferDoc::lineUnit(line);
            TransferDoc::lineCu(line);
        }
    } catch (const TypeError &) {
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    JsonValue value;
    try {
        value = Json::parse(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const JsonFormatError &) {
        return 0;
    }
    QByteArray text;
    try {
        text = Json::encode(value);
    } catch (const JsonFormatError &) {
        __builtin_trap();
    }
    if (!(Json::parse(text) == value))
        __builtin_trap();
    const Js view = Js::of(value);
    readEvery(view, 0);
    readModels(view);
    return 0;
}
