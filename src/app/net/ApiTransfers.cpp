#include "net/Api.h"

#include "net/ApiReply.h"
#include "net/TransferBookInfo.h"
#include "net/TransferDoc.h"
#include "net/TransferRow.h"
#include "net/TransferUsersInfo.h"

namespace {

QCoro::Task<std::optional<Js>> form(const char *path, FormFields fields = {})
{
    return Api::postForm(QString::fromLatin1(path), fields);
}

QString num(qint64 value) { return QString::number(value); }

}

QCoro::Task<std::optional<TransferDoc>> Api::transferRead(qint64 transferId)
{
    return ApiReply::viewOf<TransferDoc>(form("Mobile/TransferRead", {{"rid", num(transferId)}}));
}

QCoro::Task<QList<TransferRow>> Api::transferInbox(qint64 box)
{
    return ApiReply::listOf<TransferRow>(form("Mobile/TransferInbox", {{"box", num(box)}}), QStringLiteral("Rows"));
}

QCoro::Task<std::optional<TransferUsersInfo>> Api::transferUsers()
{
    return ApiReply::viewOf<TransferUsersInfo>(form("Mobile/TransferUsers"));
}

QCoro::Task<std::optional<TransferBookInfo>> Api::transferBook(qint64 prop)
{
    return ApiReply::childOf<TransferBookInfo>(form("Mobile/TransferBook", {{"prop", num(prop)}}),
                                               QStringLiteral("Book"));
}
