#pragma once

#include "ui/pages/shell/HomeScreens.h"
#include "ui/pages/shell/MainState.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class HomeMenu;
class MainOrvaneBand;
class QVBoxLayout;
class RecentCard;
class SquareGrid;
class TodayCard;

// The customer-centred layout of the home page: the greeting band, the job
// squares, today's tallies and the recent customers. A job opens its customer
// hub; the text the hub closes with shows for 3 seconds at the bottom of the
// screen. "More" lists every screen of the full layout.
class MainOrvaneHome : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal cellAspect = 1.6;
    static constexpr int toastMs = 3000;

    // tiles: the full layout's tiles as they stand when asked.
    MainOrvaneHome(HomeMenu *menu, std::function<QList<HomeTile>()> tiles, QWidget *parent = nullptr);

    // Redraws from the session, the queue and the clock.
    void refresh();

    SquareGrid *squares() const { return squares_; }

    // Shows the text for 3 seconds at the bottom of the window; nothing for none.
    static void toast(QPointer<QWidget> context, const std::optional<QString> &text);

signals:
    void syncNow();
    // A tile of the "More" sheet asks for its screen.
    void openTile(HomeScreens::Page page);

private:
    QWidget *buildScroll();
    void makeCards();
    void relabel();
    void refreshSquares();
    std::function<void()> actionOf(HomeSquare::Action action);

    static QCoro::Task<> _job(QPointer<MainOrvaneHome> self, int job);
    static QCoro::Task<> _openFull(QPointer<MainOrvaneHome> self, int tp);
    static QCoro::Task<> _more(QPointer<MainOrvaneHome> self);

    std::function<QList<HomeTile>()> tiles_;
    MainOrvaneBand *band_;
    QVBoxLayout *column_ = nullptr;
    SquareGrid *squares_ = nullptr;
    TodayCard *today_ = nullptr;
    RecentCard *recent_ = nullptr;
    // The squares shown, each with whether it can open.
    QStringList shownSquares_;
};
