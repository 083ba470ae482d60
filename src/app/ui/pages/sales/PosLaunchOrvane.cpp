/*
 * Opens the point of sale for a customer and turns the result it closes with into an optional
 * text. Both functions fill the page's arguments, wait for the pushed page to close and pass its
 * result through closingText.
 */
#include "ui/pages/sales/PosLaunch.h"

#include "ui/pages/sales/PosPage.h"
#include "ui/widgets.h"

namespace pos_launch {

namespace {

// The text the point of sale closed with after a save; none when it was left without one.
std::optional<QString> closingText(const QVariant &closed)
{
    // A result that was never set converts to an empty text, so it counts as none just as an empty
    // one does.
    const QString text = closed.toString();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}

QCoro::Task<std::optional<QString>> orvaneSale(QPointer<QWidget> context, qint64 prop, QString title,
                                               std::optional<Picked> customer)
{
    PosPage::Args args;
    args.orvane = true;
    args.customer = customer;
    const QVariant closed = co_await widgets::push(context, new PosPage(22, int(prop), title, args));
    co_return closingText(closed);
}

QCoro::Task<std::optional<QString>> customerDocument(QPointer<QWidget> context, qint64 tp, qint64 prop, QString title,
                                                     Picked customer)
{
    PosPage::Args args;
    args.customer = customer;
    const QVariant closed = co_await widgets::push(context, new PosPage(int(tp), int(prop), title, args));
    co_return closingText(closed);
}

}
