/*
 * Works out what the home page shows without touching a widget: the tiles, squares and menu, the
 * greeting, the look of the sync bar and the texts on loaded data. The functions read the session,
 * the sync state and the screens when called, so a caller has to call again after a change. A tile
 * whose screen has no maker is still listed, with an empty open function that the pages treat as
 * inert. The tile and square keys serve the pages in deciding whether to rebuild.
 */
#include "ui/pages/shell/MainState.h"

#include "core/Fmt.h"
#include "core/L.h"
#include "net/BookItem.h"
#include "net/MenuInfo.h"
#include "session/AppSession.h"
#include "sync/SyncService.h"
#include "ui_kit/C.h"
#include "ui_kit/Sym.h"

#include <algorithm>
#include <cmath>

namespace {

// The maker with its arguments bound, or nothing while the screen has no maker.
template <typename Maker, typename... Args>
HomeScreens::Page bound(const Maker &maker, Args... args)
{
    // The test has to be made here: a lambda around an empty maker would itself count as set, and
    // the tile would look as if it could open.
    if (!maker)
        return {};
    return [maker, args...] { return maker(args...); };
}

HomeTile plainTile(const char *key, char32_t icon, int category, HomeScreens::Page open)
{
    const QString name = QString::fromLatin1(key);
    // One key gives both texts: tile.visits is the title and tile.visitsSub the subtitle.
    return {icon, category, L::t(name), L::t(name + "Sub"), name, std::move(open)};
}

// One tile per book of the kind, each opening the point of sale for its book.
void addBookTiles(QList<HomeTile> &tiles, const QList<BookItem> &books, const char *key, char32_t icon,
                  int category, int tp)
{
    const QString title = L::t(key);
    for (const BookItem &book : books) {
        const int prop = int(book.prop());
        // The book's number makes the key unique within its kind: tile.sale with prop 12 becomes
        // tile.sale.12. An empty book list adds no tile.
        tiles.append({icon, category, title, book.name(), QString::fromLatin1(key) + u'.' + QString::number(prop),
                      bound(HomeScreens::current().pos, tp, prop, title + QStringLiteral(" — ") + book.name())});
    }
}

}

int MainState::columns(qreal width)
{
    // With a padding of 12 and a column width of 100, a width of 350 gives 326 / 100, so 3
    // columns. A width smaller than the padding gives a negative number, which the clamp lifts to
    // minColumns.
    const int raw = int(std::floor((width - 2 * sidePadding) / columnWidth));
    return std::clamp(raw, minColumns, maxColumns);
}

// The columns share what rounding down left over: in that example each tile is 326 / 3, about
// 108.7 wide.
qreal MainState::tileWidth(qreal width) { return (width - 2 * sidePadding) / columns(width); }

QList<HomeTile> MainState::tiles(bool serviceTile)
{
    const HomeScreens &s = HomeScreens::current();
    const MenuInfo menu = AppSession::menu();
    QList<HomeTile> tiles;
    if (AppSession::canSale())
        addBookTiles(tiles, menu.sale(), "tile.sale", Sym::pointOfSale, 8, 22);
    if (AppSession::canSaleRet())
        addBookTiles(tiles, menu.saleRet(), "tile.saleRet", Sym::saleReturn, 5, 23);
    if (AppSession::canOrder())
        addBookTiles(tiles, menu.orders(), "tile.order", Sym::basket, 4, 37);
    // This single tile stands for all the books of its kind, so the empty list must be tested
    // here; the tiles per book above need no such test. Take and pay share one maker and differ in
    // its argument.
    if (AppSession::canTake() && !menu.take().isEmpty())
        tiles.append(plainTile("tile.take", Sym::payments, 7, bound(s.takePay, 7)));
    if (AppSession::canPay() && !menu.pay().isEmpty())
        tiles.append(plainTile("tile.pay", Sym::upload, 6, bound(s.takePay, 8)));
    if (AppSession::canTransfer())
        tiles.append(plainTile("tile.transfer", Sym::swap, 0, s.transferList));
    if (AppSession::canLedger())
        tiles.append(plainTile("tile.ledger", Sym::receipt, 2, s.ledger));
    if (AppSession::canCustomers())
        tiles.append(plainTile("tile.customers", Sym::group, 1, s.customers));
    // Either right is enough, and a user with both still gets one tile.
    if (AppSession::canSale() || AppSession::canOrder())
        tiles.append(plainTile("tile.matbal", Sym::warehouse, 9, s.itemBalance));
    if (AppSession::canStock())
        tiles.append(plainTile("tile.jard", Sym::factCheck, 3, s.stockCount));
    // Added without asking for a right, so the list holds at least this tile.
    tiles.append(plainTile("tile.visits", Sym::storefront, 6, s.visits));
    if (AppSession::canDaily())
        tiles.append(plainTile("tile.dash", Sym::barChart, 1, s.dashboard));
    if (AppSession::canReports()) {
        tiles.append(plainTile("tile.serialDash", Sym::sell, 3, s.serialDashboard));
        tiles.append(plainTile("tile.serialRep", Sym::clipboard, 2, s.serialReport));
    }
    if (AppSession::canDaily())
        tiles.append(plainTile("tile.dailyMoves", Sym::today, 9, s.dailyMoves));
    if (serviceTile)
        tiles.append(plainTile("tile.srv", Sym::handyman, 0, s.serviceVisits));
    return tiles;
}

QList<HomeMenuEntry> MainState::menu(bool orvane)
{
    QList<HomeMenuEntry> entries{
        {QStringLiteral("way"), orvane ? Sym::eye : Sym::viewList, L::t("mode.way")},
        {QStringLiteral("theme"), Sym::palette, L::t("theme.title")},
    };
    // In the Orvane mode the header and the data card are out of sight, so the menu takes over
    // their load, settings, network log and logout.
    if (orvane)
        entries += QList<HomeMenuEntry>{
            {QStringLiteral("load"), Sym::download, L::t("main.loadNow")},
            {QStringLiteral("settings"), Sym::gear, L::t("set.title")},
            {QStringLiteral("netlog"), Sym::science, L::t("net.title")},
        };
    entries.append({QStringLiteral("repair"), Sym::healing, L::t("rep.title")});
    if (orvane)
        entries.append({QStringLiteral("logout"), Sym::logout, L::t("main.logout")});
    return entries;
}

QList<HomeSquare> MainState::orvaneSquares()
{
    using Action = HomeSquare::Action;
    const MenuInfo menu = AppSession::menu();
    // The order of the rows is the order on the screen. A job square needs both the right and a
    // book; a user who may only take payments, and has a book for it, sees take, visit and more.
    const struct {
        bool shown;
        const char *title, *key;
        char32_t icon;
        int category;
        Action action;
    } all[] = {
        {AppSession::canSale() && !menu.sale().isEmpty(), "vis.tSale", "oh.sale", Sym::pointOfSale, 8, Action::sale},
        {AppSession::canTake() && !menu.take().isEmpty(), "vis.tTake", "oh.take", Sym::payments, 7, Action::take},
        {true, "vis.tVisit", "oh.visit", Sym::storefront, 6, Action::visit},
        {AppSession::canSaleRet() && !menu.saleRet().isEmpty(), "oh.ret", "oh.ret", Sym::saleReturn, 5, Action::saleReturn},
        {AppSession::canOrder() && !menu.orders().isEmpty(), "vis.tOrder", "oh.order", Sym::basket, 4, Action::order},
        {true, "oh.more", "oh.more", Sym::apps, 9, Action::more},
    };
    QList<HomeSquare> squares;
    for (const auto &square : all)
        if (square.shown)
            squares.append({square.icon, square.category, L::t(square.title), QString::fromLatin1(square.key),
                            square.action});
    return squares;
}

QString MainState::greeting(const QTime &time, const QString &name)
{
    // 11:59 is still morning and 12:00 already evening; midnight, with hour 0, counts as morning.
    const QString key = time.hour() < 12 ? QStringLiteral("oh.morning") : QStringLiteral("oh.evening");
    return L::f(key, {name.trimmed()});
}

std::optional<QString> MainState::refreshStatus()
{
    if (!SyncService::refreshing())
        return std::nullopt;
    const int total = SyncService::stepsTotal();
    // The step count is capped, so 12 steps done out of 10 read as 10 of 10.
    return L::f(QStringLiteral("main.warmPct"),
                {SyncService::warmPercent(), std::min(SyncService::stepsDone(), total), total});
}

SyncBarLook MainState::syncBar()
{
    const bool offline = AppSession::offline();
    const qint64 pending = SyncService::pendingCount();
    const bool syncing = SyncService::syncing();
    const bool refreshing = SyncService::refreshing();
    SyncBarLook look;
    look.shown = offline || pending > 0 || syncing || refreshing;
    look.chipActive = !syncing;
    // Offline comes first for the colour. A refresh with nothing pending takes the accent, but
    // with 3 operations pending the bar is amber.
    if (offline)
        look.fill = &C::offlineBar;
    else if (refreshing && pending == 0)
        look.fill = &C::accent;
    else
        look.fill = &C::amber;
    // The text follows another order than the colour: syncing goes before offline, so a sync while
    // offline shows the syncing text on the offline colour. Pending operations go before the
    // progress of a refresh.
    if (syncing)
        look.text = L::t("main.syncing");
    else if (offline)
        look.text = L::t("main.offline") + (pending >= 1 ? L::f(QStringLiteral("main.pendingShort"), {pending}) : QString());
    else if (pending > 0 || !refreshing)
        look.text = L::f(QStringLiteral("main.pendingBar"), {pending});
    else
        look.text = L::t("main.warming") + u' ' + QString::number(SyncService::warmPercent()) + u'%';
    return look;
}

WarmLine MainState::warmLine()
{
    // The first case that holds wins: a running refresh hides an earlier error, and an error hides
    // the partial and finished states.
    if (const std::optional<QString> status = refreshStatus())
        return {*status, &C::ink};
    if (!SyncService::warmError().isEmpty())
        return {L::f(QStringLiteral("main.warmError"), {SyncService::warmError()}), &C::danger};
    // Some refresh has been recorded, but the data is not complete.
    if (SyncService::lastCacheRefreshUtc().toMSecsSinceEpoch() != 0 && !SyncService::warmComplete())
        return {L::t("main.warmPartial"), &C::highText};
    const std::optional<QDateTime> lastFull = SyncService::lastFullUtc();
    if (!lastFull)
        return {L::t("main.warmNever"), &C::muted};
    return {L::f(QStringLiteral("main.warmDone"), {SyncService::lastFullSteps(), Fmt::dayTime(lastFull->toLocalTime())}),
            &C::okText};
}

QString MainState::logoutQuestion()
{
    const qint64 pending = SyncService::pendingCount();
    QString body = L::t("main.logoutMsg");
    // With nothing pending the question stays short; with 2 operations the sentence about them is
    // added.
    if (pending >= 1)
        body += L::f(QStringLiteral("main.logoutPending"), {pending});
    return body;
}
