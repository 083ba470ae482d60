#pragma once

#include "data/Picked.h"
#include "ui/pages/orvane/OJob.h"
#include "ui_kit/QelJob.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class BookItem;

// What the Orvane mode's jobs share: their looks and titles, the balances of
// the accounts a job is done for, the sales book, and the opening of a job's screen.
class OrvaneJobs {
public:
    // How each job and document kind is drawn on the squares, cards and pills.
    static constexpr QelJob saleLook{0xF17E, 8};
    static constexpr QelJob takeLook{0xEF63, 7};
    static constexpr QelJob visitLook{0xEA12, 6};
    static constexpr QelJob returnLook{0xE860, 5};
    static constexpr QelJob orderLook{0xE8CB, 4};
    static constexpr QelJob ledgerLook{0xEF6E, 2};

    static QelJob look(OJob job);
    // The look of a recent customer's last job ("take", "visit", "ret", "order"; anything else a sale).
    static QelJob lookOf(const QString &job);
    static QString title(OJob job);
    // A stable colour category per customer; device customers (negative ids) too.
    static int custCat(qint64 aid);

    // Account id to balance for the job's accounts; offline, lowered or raised by
    // the documents still in the queue. Read failures pass to the caller.
    static QCoro::Task<QMap<qint64, double>> balances(OJob job);

    // The book of the menu for the document type (23 returns, 37 orders, else
    // sales): none without books, the only one at once, else the user's choice.
    static QCoro::Task<std::optional<BookItem>> saleBook(QPointer<QWidget> context, qint64 tp = 22);
    static QString saleTitle(qint64 tp, const BookItem &book);

    // Opens the job's screen for the customer (none: a cash sale) and answers
    // the text it closed with, or none when it was left without a save.
    static QCoro::Task<std::optional<QString>> open(QPointer<QWidget> context, OJob job, std::optional<Picked> customer);

    // The text a page closed with, when it closed with one.
    static std::optional<QString> textOf(const QVariant &closedWith);

private:
    static QCoro::Task<QMap<qint64, double>> _serverBalances(OJob job);
    static QCoro::Task<std::optional<QString>> _sale(QPointer<QWidget> context, std::optional<Picked> customer);
};
