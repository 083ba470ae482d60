/*
 * Reads transfers between stores' books: one document, an inbox, the users and a book. No function
 * here is a coroutine: each hands the task of its post to an ApiReply helper and returns the
 * helper's task, so nothing is awaited here. Ids travel as decimal text, since form fields hold
 * text.
 */
#include "net/Api.h"

#include "net/ApiReply.h"
#include "net/TransferBookInfo.h"
#include "net/TransferDoc.h"
#include "net/TransferRow.h"
#include "net/TransferUsersInfo.h"

QCoro::Task<std::optional<TransferDoc>> Api::transferRead(qint64 transferId)
{
    return ApiReply::viewOf<TransferDoc>(postForm("Mobile/TransferRead", {{"rid", QString::number(transferId)}}));
}

QCoro::Task<QList<TransferRow>> Api::transferInbox(qint64 box)
{
    return ApiReply::listOf<TransferRow>(postForm("Mobile/TransferInbox", {{"box", QString::number(box)}}),
                                         QStringLiteral("Rows"));
}

QCoro::Task<std::optional<TransferUsersInfo>> Api::transferUsers()
{
    return ApiReply::viewOf<TransferUsersInfo>(postForm("Mobile/TransferUsers"));
}

QCoro::Task<std::optional<TransferBookInfo>> Api::transferBook(qint64 prop)
{
    return ApiReply::childOf<TransferBookInfo>(postForm("Mobile/TransferBook", {{"prop", QString::number(prop)}}),
                                               QStringLiteral("Book"));
}
