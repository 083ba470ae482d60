#include "net/Api.h"

#include "net/ApiReply.h"
#include "net/TransferBookInfo.h"
#include "net/TransferDoc.h"
#include "net/TransferRow.h"
#include "net/TransferUsersInfo.h"

namespace {

QCoro::Task<std::optional<Js>> apiTransfersForm(const char *path, FormFields fields = {})
{
    return Api::postForm(QString::fromLatin1(path), fields);
}


}

QCoro::Task<std::optional<TransferDoc>> Api::transferRead(qint64 transferId)
{
    return ApiReply::viewOf<TransferDoc>(apiTransfersForm("Mobile/TransferRead", {{"rid", QString::number(transferId)}}));
}

QCoro::Task<QList<TransferRow>> Api::transferInbox(qint64 box)
{
    return ApiReply::listOf<TransferRow>(apiTransfersForm("Mobile/TransferInbox", {{"box", QString::number(box)}}), QStringLiteral("Rows"));
}

QCoro::Task<std::optional<TransferUsersInfo>> Api::transferUsers()
{
    return ApiReply::viewOf<TransferUsersInfo>(apiTransfersForm("Mobile/TransferUsers"));
}

QCoro::Task<std::optional<TransferBookInfo>> Api::transferBook(qint64 prop)
{
    return ApiReply::childOf<TransferBookInfo>(apiTransfersForm("Mobile/TransferBook", {{"prop", QString::number(prop)}}),
                                               QStringLiteral("Book"));
}
