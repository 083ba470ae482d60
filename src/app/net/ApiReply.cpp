/*
 * Decides when a reply counts as refused, and forwards name arranging to Api so that the templates
 * in ApiReply.h needn't include it.
 */
#include "net/ApiReply.h"

#include "core/L.h"
#include "net/Api.h"
#include "net/ServerRefusal.h"

Js ApiReply::okOrRefuse(const std::optional<Js> &reply)
{
    if (reply && reply->ok())
        return *reply;
    // Stays empty both without a reply and when the reply has no message.
    const std::optional<QString> message = reply ? reply->sn(u"Message") : std::nullopt;
    // A blank message would show the user an empty error.
    if (message && !message->trimmed().isEmpty())
        throw ServerRefusal(*message);
    throw ServerRefusal(L::t(QStringLiteral("svc.unexpected")));
}

QString ApiReply::formType() { return QStringLiteral("application/x-www-form-urlencoded; charset=utf-8"); }

Js ApiReply::rawNamesOf(const Js &view, const QString &lang) { return Api::rawNames(view, lang); }
