#pragma once

#include "data/Picked.h"

#include <QString>

class QHBoxLayout;

// Rows the Orvane cards and sheets share.
namespace card_parts {

// A card's head: the category icon of category 1 and the bold title, in a row
// a caller may add to.
QHBoxLayout *head(char32_t icon, const QString &title);

struct CustomerLook {
    qreal iconSize = 38;
    qreal nameSize = 14;
    qreal balanceSize = 12;
};

// "Balance" and the amount, as the cards and squares show it.
QString balanceText(double balance);

// The customer in its colour, with the name above the balance, in a row a caller may add to.
QHBoxLayout *customer(const Picked &customer, const CustomerLook &look);

}
