#pragma once

#include "net/TransferRow.h"

#include <QHash>
#include <QString>
#include <Qt>

// What the card of one transfer says, in the current language.
struct TransferListCard {
    qint64 rid = 0;
    QString title;
    QString chip;
    // Pending on the server: the chip in the accent colours.
    bool pending = false;
    QString stores;
    QString users;
    QString amounts;

    // The item role under which the list's model hands its cards to the delegate.
    static constexpr int role = Qt::UserRole + 1;

    static TransferListCard of(const TransferRow &row, const QHash<qint64, QString> &stores);
};
