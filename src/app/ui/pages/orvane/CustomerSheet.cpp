/*
 * Shows a bottom sheet headed by one customer, with a square for each job or document the session
 * allows, and hands back the text the chosen screen closed with. The squares come from squaresFor,
 * where each look is paired with a job that starts only when called. A tap passes that job to run,
 * which hides the sheet, waits for the job and then answers the sheet. That answer ends the wait
 * in showCustomerSheet, which turns it into text or none.
 */
#include "ui/pages/orvane/CustomerSheet.h"

#include "core/Crash.h"
#include "core/L.h"
#include "net/BookItem.h"
#include "net/MenuInfo.h"
#include "session/AppSession.h"
#include "ui/BottomSheet.h"
#include "ui/pages/orvane/CardParts.h"
#include "ui/pages/orvane/OSquare.h"
#include "ui/pages/orvane/OrvaneJobs.h"
#include "ui/pages/orvane/SquareGrid.h"
#include "ui/pages/sales/LedgerPage.h"
#include "ui/pages/sales/PosLaunch.h"
#include "ui/widgets.h"

#include <QHBoxLayout>
#include <QVBoxLayout>


namespace orvane_pages {

namespace {


constexpr qreal squareAspect = 1.8;
constexpr qreal squareHeight = 96;

using Job = std::function<QCoro::Task<std::optional<QString>>()>;

struct SheetSquare {
    QelJob look;
    const char *title;
    const char *key;
    bool shown;
    Job job;
};

// A return or an order made out to the customer; a sale goes through its job.
QCoro::Task<std::optional<QString>> pos(QPointer<QWidget> context, qint64 tp, Picked customer)
{
    const std::optional<BookItem> book = co_await OrvaneJobs::saleBook(context, tp);
    // The choice of a book may wait on the user, so the context can be gone by now; both must hold
    // before the document is opened.
    if (!book || !context)
        co_return std::nullopt;
    const QString title = OrvaneJobs::saleTitle(tp, *book);
    const std::optional<QString> done =
        co_await pos_launch::customerDocument(context, tp, book->prop(), title, customer);
    co_return done;
}

// The customer's statement; it hands nothing back.
QCoro::Task<std::optional<QString>> statement(QPointer<QWidget> context, Picked customer)
{
    const LedgerState::Args args{.aid = customer.accountId, .accName = customer.name, .mobile = customer.phone};
    co_await widgets::push(context, new LedgerPage(args));
    co_return std::nullopt;
}

// Sale, take, return and order each need the user's right and a non-empty menu list, the ledger
// needs only the right, and a visit is always shown. The order here is the order on the sheet, as
// hidden entries are skipped later.
QList<SheetSquare> squaresFor(QPointer<QWidget> context, const Picked &customer)
{
    const MenuInfo menu = AppSession::menu();
    // The outer call fixes the document type and the inner lambda keeps its own copies, so nothing
    // starts before the tap and nothing then refers to locals of squaresFor.
    const auto document = [context, customer](qint64 tp) -> Job { return [=] { return pos(context, tp, customer); }; };
    const auto job = [context, customer](OJob kind) -> Job {
        return [=] { return OrvaneJobs::open(context, kind, customer); };
    };
    return {
        {OrvaneJobs::saleLook, "vis.tSale", "os.sale", AppSession::canSale() && !menu.sale().isEmpty(), job(OJob::sale)},
        {OrvaneJobs::takeLook, "vis.tTake", "os.take", AppSession::canTake() && !menu.take().isEmpty(),
         job(OJob::take)},
        {OrvaneJobs::visitLook, "vis.tVisit", "os.visit", true, job(OJob::visit)},
        {OrvaneJobs::returnLook, "oh.ret", "os.ret", AppSession::canSaleRet() && !menu.saleRet().isEmpty(),
         document(23)},
        {OrvaneJobs::orderLook, "vis.tOrder", "os.order", AppSession::canOrder() && !menu.orders().isEmpty(),
         document(37)},
        {OrvaneJobs::ledgerLook, "tile.ledger", "os.ledger", AppSession::canLedger(),
         [context, customer] { return statement(context, customer); }},
    };
}

QWidget *headRow(const Picked &customer)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("os.head"));
    box->setLayout(card_parts::customer(customer, {.iconSize = 46, .nameSize = 16, .balanceSize = 12.5}));
    return box;
}

// Hidden while the job's screen is open over the home, closed once it has closed.
QCoro::Task<> run(QPointer<BottomSheet> sheet, Job job)
{
    if (!sheet)
        co_return;
    sheet->hide();
    QCoro::Task<std::optional<QString>> running = job();
    const std::optional<QString> done = co_await std::move(running);
    // The sheet may have been destroyed while the job's screen was open, so the guarded pointer is
    // tested again after the wait.
    if (!sheet)
        co_return;
    // An invalid variant stands for a job left without a text; textOf reads it back as none.
    sheet->answer(done ? QVariant(*done) : QVariant());
}

}

QCoro::Task<std::optional<QString>> showCustomerSheet(QPointer<QWidget> context, Picked customer)
{
    auto *sheet = new BottomSheet(QStringLiteral("os.sheet"), context);
    sheet->content()->addWidget(headRow(customer));
    sheet->content()->addSpacing(14);
    auto *grid = new SquareGrid(squareAspect, nullptr, 2);
    QList<QWidget *> squares;
    const QPointer<BottomSheet> alive(sheet);
    for (const SheetSquare &square : squaresFor(context, customer)) {
        if (!square.shown)
            continue;
        // The tap copies the job, as the list of squares is gone after the loop, and holds the
        // sheet through a guarded pointer because the tap comes later.
        const std::function<void()> tap = [alive, job = square.job] {
            Crash::act(run(alive, job), QStringLiteral("CustomerSheet.run"));
        };
        squares << new OSquare({.icon = square.look.glyph,
                                .cat = square.look.category,
                                .title = L::t(square.title),
                                .onTap = tap,
                                .height = squareHeight,
                                .id = QString::fromLatin1(square.key)});
    }
    grid->setSquares(squares);
    sheet->content()->addWidget(grid);
    const QVariant closed = co_await BottomSheet::show(sheet);
    co_return OrvaneJobs::textOf(closed);
}

}
