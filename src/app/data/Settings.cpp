/*
 * Gives typed access to the preference store. Initialisation opens the store and raises a shared
 * flag that the synchronous accessors check first. Writes pass through one conversion that narrows
 * a QVariant to text, flag or whole number; reads look up the stored variant and either return the
 * matching kind, fall back, or throw, depending on the accessor.
 */
#include "data/Settings.h"

#include "core/Errors.h"
#include "core/PrefStore.h"

#include <cmath>

namespace {

const char *kindName(const PrefValue &value)
{
    // Indexed by the variant's alternative, so the names must follow the order in which PrefValue
    // declares its types.
    static const char *names[] = {"text", "flag", "whole number", "real", "text list"};
    return names[value.index()];
}

[[noreturn]] void wrongKind(const QString &key, const PrefValue &value, const char *wanted)
{
    throw TypeError(QStringLiteral("setting %1 holds a %2, not a %3").arg(key, kindName(value), wanted));
}

PrefValue toPrefValue(const QString &key, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong();
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // An unsigned value above the signed maximum would turn negative when converted, so it is
        // refused with the unsupported types.
        if (value.toULongLong() <= quint64(std::numeric_limits<qint64>::max()))
            return value.toLongLong();
        break;
    default:
        break;
    }
    // Reals end here too, although integer() can read one already in the store. An invalid variant
    // may have no type name, hence the "null" text.
    throw ArgumentError(QStringLiteral("unsupported setting type for %1: %2")
                            .arg(key, QString::fromLatin1(value.typeName() ? value.typeName() : "null")));
}

std::optional<qint64> parseWhole(const QString &text)
{
    bool ok = false;
    // Surrounding blanks are allowed: " 42 " gives 42, while "12.5" or an empty text gives
    // nothing.
    const qint64 v = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

std::optional<qint64> truncateReal(double d)
{
    const double t = std::trunc(d);
    // The range is -2^63 up to but not including 2^63, because the largest qint64 has no exact
    // double. Casting a value outside it is undefined, so the check must come first; -3.9 passes
    // and becomes -3.
    if (!std::isfinite(t) || t < -9223372036854775808.0 || t >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(t);
}

}

bool &Settings::ready()
{
    static bool flag = false;
    return flag;
}

bool Settings::isInitialised() { return ready(); }

void Settings::requireInit()
{
    if (!ready())
        throw StateError("Settings.init() first");
}

QCoro::Task<> Settings::init()
{
    PrefStore::open();
    // Raised only after the store has opened, so a throw from open() leaves the accessors refusing
    // to work.
    ready() = true;
    co_return;
}

QString Settings::str(const QString &key, const QString &fallback)
{
    return strN(key).value_or(fallback);
}

std::optional<QString> Settings::strN(const QString &key)
{
    requireInit();
    const PrefValue *v = PrefStore::find(key);
    if (!v)
        return std::nullopt;
    if (const auto *s = std::get_if<QString>(v))
        return *s;
    // A value of another kind throws instead of giving the fallback, and str() inherits this.
    wrongKind(key, *v, "text");
}

bool Settings::flag(const QString &key, bool fallback)
{
    requireInit();
    const PrefValue *v = PrefStore::find(key);
    if (!v)
        return fallback;
    if (const auto *b = std::get_if<bool>(v))
        return *b;
    wrongKind(key, *v, "flag");
}

// More lenient than the text and flag readers: reals are truncated and texts parsed, and a flag, a
// list or an unreadable number gives the fallback without an error.
qint64 Settings::integer(const QString &key, qint64 fallback)
{
    requireInit();
    const PrefValue *v = PrefStore::find(key);
    if (!v)
        return fallback;
    if (const auto *i = std::get_if<qint64>(v))
        return *i;
    if (const auto *d = std::get_if<double>(v))
        return truncateReal(*d).value_or(fallback);
    if (const auto *s = std::get_if<QString>(v))
        return parseWhole(*s).value_or(fallback);
    return fallback;
}

bool Settings::contains(const QString &key)
{
    requireInit();
    return PrefStore::find(key) != nullptr;
}

void Settings::put(const QString &key, const QVariant &value)
{
    requireInit();
    // The conversion runs before the write, so an unsupported type throws with the stored value
    // unchanged.
    PrefStore::write(key, toPrefValue(key, value));
}

QCoro::Task<> Settings::removeKey(QString key)
{
    requireInit();
    PrefStore::remove(key);
    co_return;
}

QCoro::Task<> Settings::set(QString key, std::optional<QVariant> value)
{
    if (!value) {
        PrefStore::remove(key);
        co_return;
    }
    PrefStore::write(key, toPrefValue(key, *value));
}

QCoro::Task<std::optional<QString>> Settings::getString(QString key)
{
    const PrefValue *v = PrefStore::find(key);
    // Another kind reads as absent here, where strN() would throw.
    if (const auto *s = v ? std::get_if<QString>(v) : nullptr)
        co_return *s;
    co_return std::nullopt;
}

void Settings::resetForTest() { ready() = false; }
