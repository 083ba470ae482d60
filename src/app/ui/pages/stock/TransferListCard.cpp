/*
 * Turns one transfer row into the finished texts of its card, so that painting needs neither the
 * row nor the table of store names.
 */
#include "ui/pages/stock/TransferListCard.h"

#include "ui/pages/stock/TransferListState.h"

TransferListCard TransferListCard::of(const TransferRow &row, const QHash<qint64, QString> &stores)
{
    TransferListCard card;
    card.rid = row.rid();
    card.title = TransferListState::titleText(row);
    card.chip = TransferListState::chipText(row);
    card.pending = row.isPending() == 1;
    card.stores = TransferListState::storesText(row, stores);
    card.users = TransferListState::usersText(row);
    card.amounts = TransferListState::amountsText(row);
    return card;
}
