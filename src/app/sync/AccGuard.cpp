/*
 * Finds an account that a document would both debit and credit, and words the refusal. offender()
 * compares the document's own two sides first and its lines only after that; message() puts the
 * account's label into the translated text.
 */
#include "sync/AccGuard.h"

#include "core/L.h"
#include "sync/payload_rules.h"

#include <initializer_list>

namespace {

// The first of the keys whose value is a positive account id, else 0.
qint64 _firstAccount(const JsonObject &payload, std::initializer_list<const char16_t *> keys)
{
    // A missing, zero or negative value passes on to the next key, so GetDebt counts only when
    // GetAccDebt gives no positive id.
    for (const char16_t *key : keys) {
        if (const JsonValue *value = payload.find(key)) {
            if (const qint64 account = payload_rules::payloadInt(*value); account > 0)
                return account;
        }
    }
    return 0;
}

}

qint64 AccGuard::offender(const JsonObject &payload)
{
    const qint64 debit = _firstAccount(payload, {u"GetAccDebt", u"GetDebt"});
    const qint64 credit = _firstAccount(payload, {u"GetAccCredit", u"GetCredit"});
    if (debit > 0 && debit == credit)
        return debit;
    // With GetAcc181 at 50, the first line whose GetAccount is 50 makes 50 the offender.
    const qint64 voucher = _firstAccount(payload, {u"GetAcc181"});
    const JsonValue lines = payload.value(u"Lines");
    if (voucher == 0 || !lines.isList())
        return 0;
    for (const JsonValue &line : *lines.list()) {
        if (line.isObject() && _firstAccount(*line.object(), {u"GetAccount"}) == voucher)
            return voucher;
    }
    return 0;
}

QString AccGuard::accountLabel(qint64 accountId, const std::optional<QString> &name)
{
    const QString id = QString::number(accountId);
    if (name && !name->trimmed().isEmpty())
        return *name + QStringLiteral(" (#") + id + u')';
    return u'#' + id;
}

QString AccGuard::message(const QString &key, qint64 accountId, const std::optional<QString> &name)
{
    return L::f(key, {accountLabel(accountId, name)});
}
