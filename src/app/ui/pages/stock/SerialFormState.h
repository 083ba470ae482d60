#pragma once

#include "net/OkResponse.h"
#include "net/SerialDashRow.h"
#include "ui/pages/sales/SerialPreset.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <optional>

// What a save of the card would change.
struct SerialChange {
    bool blockedChanged = false;
    bool hiddenChanged = false;
    // Covers the cost and the price; both are sent either way.
    bool priceChanged = false;
    double cost = 0;
    double price = 0;

    bool any() const { return blockedChanged || hiddenChanged || priceChanged; }
};

// One detail line of the card.
struct SerialDetail {
    QString label;
    QString value;
    bool ltr = false;
};

// The sales order the card starts for its item.
struct SerialOrder {
    qint64 bookProp = 0;
    QString title;
    SerialPreset preset;
};

// One serial-numbered unit on its card: the boxes start from the row, the
// main user and administrators may change the reserved and hidden flags,
// the cost and the price, and a user who may make sales orders can order it.
class SerialFormState {
public:
    explicit SerialFormState(SerialDashRow row);

    SerialDashRow it;
    double origPrice = 0;
    bool blocked = false;
    bool hide = false;
    QString costText;
    QString priceText;
    bool mayEdit = false;
    bool busy = false;
    std::optional<QByteArray> picture;
    // The picture's load has ended, with or without a picture.
    bool pictureAsked = false;

    SerialChange change() const;
    // The question before a save: releasing an item reserved by an order asks more plainly.
    QString questionKey(const SerialChange &change) const;
    QCoro::Task<std::optional<OkResponse>> _save(SerialChange change) const;
    // The item's picture, when the server has one that decodes.
    QCoro::Task<> _loadImage();

    bool offersOrder() const;
    SerialPreset preset() const;
    // None without an "Orders" book.
    std::optional<SerialOrder> order() const;

    bool reserved() const { return it.isBlocked() == 1; }
    QString stateLine() const;
    QList<SerialDetail> details() const;
};
