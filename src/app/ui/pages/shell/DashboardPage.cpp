/*
 * Loads two sets of figures for a chosen period and shows them as a grid of cards, two to a row.
 * What is shown comes from state_: handlers change it, then redraw copies the period and busy flag
 * into the widgets and showCards rebuilds the grid. The constructor must build the filters and the
 * list before its first redraw, which uses their widgets. The first load is queued there, and
 * later ones come from the "Show" button.
 */
#include "ui/pages/shell/DashboardPage.h"

#include "core/Clock.h"
#include "core/Crash.h"
#include "core/Fmt.h"
#include "core/L.h"
#include "data/Data.h"
#include "net/UserInfo.h"
#include "session/AppSession.h"
#include "ui/Attempt.h"
#include "ui/BlueButton.h"
#include "ui/Busy.h"
#include "ui/Caption.h"
#include "ui/DateBox.h"
#include "ui/EmptyLayout.h"
#include "ui/FilterCard.h"
#include "ui/PageHeader.h"
#include "ui/pages/shell/DashCard.h"
#include "ui/safety_net.h"
#include "ui/widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

struct Figures {
    std::optional<DashboardMetrics> documents;
    std::optional<DailyIncomeMetrics> income;
};

// The strings are taken by value, since a reference could dangle while the coroutine is suspended.
// The second request starts only after the first has answered; an empty answer does not stop it,
// but an exception from either one loses both.
QCoro::Task<Figures> figuresOf(QString from, QString to, qint64 branch)
{
    Figures read;
    read.documents = co_await Data::dashboard(from, to, branch);
    read.income = co_await Data::dailyIncome(from, to, branch);
    const Figures kept = read;
    co_return kept;
}

}

DashboardPage::DashboardPage(QWidget *parent) : RorodPage(parent), state_(Clock::now())
{
    setObjectName(QStringLiteral("dash"));
    auto *header = new PageHeader({.title = L::t("dash.title"), .back = true, .backLabel = L::t("back"), .badge = true});
    connect(header, &PageHeader::backClicked, this, [this] { widgets::pop(this); });
    setHeader(header);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildFilters());
    column->addWidget(buildList(), 1);
    setBody(body);
    redraw();
    // Waits for the event loop, so the page is fully constructed before loading starts; the call
    // is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, &DashboardPage::load);
}

QWidget *DashboardPage::buildFilters()
{
    auto *card = new FilterCard;
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    from_ = new DateBox(state_.from.date(), QStringLiteral("dash.from"));
    to_ = new DateBox(state_.to.date(), QStringLiteral("dash.to"));
    show_ = new BlueButton(L::t("show"), QStringLiteral("dash.show"), BlueButton::Look{.height = 42, .fontSize = 13.5});
    row->addWidget(new Caption(L::t("from")), 0, Qt::AlignVCenter);
    row->addWidget(from_, 1);
    row->addWidget(new Caption(L::t("to")), 0, Qt::AlignVCenter);
    row->addWidget(to_, 1);
    row->addWidget(show_, 0, Qt::AlignVCenter);
    card->content()->addLayout(row);
    // A picked day is only kept; the figures change when "Show" is pressed.
    connect(from_, &DateBox::picked, this, [this](const QDate &day) {
        // Only the day is replaced: the start keeps its 00:00, and the end below keeps the time of
        // day at which the page was made.
        state_.from.setDate(day);
        redraw();
    });
    connect(to_, &DateBox::picked, this, [this](const QDate &day) {
        state_.to.setDate(day);
        redraw();
    });
    connect(show_, &QAbstractButton::clicked, this, &DashboardPage::load);

    auto *box = new QWidget;
    auto *around = new QVBoxLayout(box);
    around->setContentsMargins(12, 12, 12, 0);
    around->addWidget(card);
    return box;
}

QWidget *DashboardPage::buildList()
{
    list_ = new QScrollArea;
    list_->setObjectName(QStringLiteral("dash.list"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setWidgetResizable(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);
    busy_ = new Busy(28);
    busy_->setObjectName(QStringLiteral("dash.busy"));
    column->addWidget(busy_, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    cards_ = new QGridLayout;
    cards_->setContentsMargins(0, 0, 0, 0);
    cards_->setSpacing(0);
    // Equal stretch holds both columns at the same width, so the last of 11 cards, alone in its
    // row, still takes half of it.
    cards_->setColumnStretch(0, 1);
    cards_->setColumnStretch(1, 1);
    column->addLayout(cards_);
    column->addStretch(1);
    list_->setWidget(content);
    return list_;
}

void DashboardPage::redraw()
{
    from_->setDate(state_.from.date());
    to_->setDate(state_.to.date());
    show_->setEnabled(!state_.busy);
    busy_->setVisible(state_.busy);
}

// Each card keeps 5 of space around it, so two cards share a row of the list's width.
void DashboardPage::showCards()
{
    emptyLayout(cards_);
    for (qsizetype i = 0; i < state_.cards.size(); ++i) {
        auto *box = new QWidget;
        auto *around = new QVBoxLayout(box);
        around->setContentsMargins(5, 5, 5, 5);
        around->addWidget(safety_net::safeBuild([&] {
            auto *card = new DashCard(state_.cards[i]);
            card->setObjectName(QStringLiteral("dash.card.") + QString::number(i));
            return card;
        }));
        // Cards fill row by row: index 5 goes to row 2, column 1.
        cards_->addWidget(box, int(i / 2), int(i % 2));
    }
}

void DashboardPage::load()
{
    if (!state_.busy)
        Crash::act(_refresh(this), QStringLiteral("Dashboard"));
}

// Static and holding the page as a QPointer, because the page may be destroyed while the answers
// are awaited. After the wait, done.shown must be checked before self is used again.
QCoro::Task<> DashboardPage::_refresh(QPointer<DashboardPage> self)
{
    // A QCoro task runs at once up to its first suspension, so this is set before load returns and
    // a second press finds it.
    self->state_.busy = true;
    self->state_.cards.clear();
    self->showCards();
    self->redraw();
    // The period is read before the wait, so a day picked meanwhile counts only for the next load.
    const QString from = Fmt::day(self->state_.from);
    const QString to = Fmt::day(self->state_.to);
    const qint64 branch = AppSession::user().branchId();
    // The attempt keeps a failure to itself; tell reports it at the end, when the page is already
    // redrawn and no longer busy.
    const Attempt::Steps steps{.showsFailure = false};
    const Attempted<Figures> done = co_await Attempt::on(self.data(), figuresOf(from, to, branch), steps);
    if (!done.shown)
        co_return;
    self->state_.busy = false;
    // After a failure the list stays empty. The "No data" card appears only when the attempt
    // succeeded but neither set of figures came.
    if (!done.failure)
        self->state_.cards = DashboardState::cardsOf(done.value.documents, done.value.income);
    self->showCards();
    self->redraw();
    co_await Attempt::tell(self.data(), done);
}
