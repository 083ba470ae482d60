/*
 * Lists the service visits as tappable cards and fetches them again on request and after a visit
 * closes. The constructor builds the widgets once and queues the first load. _load() changes
 * state_, then showRows() rebuilds the cards from it and refresh() sets the spinner and the empty
 * note. Both of these use the pointers that body() fills, so body() has to run first.
 */
#include "ui/pages/service/SrvVisitsPage.h"

#include "core/Crash.h"
#include "core/L.h"
#include "data/Data.h"
#include "ui/Busy.h"
#include "ui/EmptyLayout.h"
#include "ui/GlassIcon.h"
#include "ui/IcText.h"
#include "ui/ErrorText.h"
#include "ui/ListLayout.h"
#include "ui/PageHeader.h"
#include "ui/StatusChip.h"
#include "ui/grid_ui.h"
#include "ui/pages/service/SrvVisitPage.h"
#include "ui/pages/service/service_shell.h"
#include "ui/pages/service/service_ui.h"
#include "ui/safety_net.h"
#include "ui/widgets.h"
#include "ui_kit/C.h"
#include "ui_kit/CoatCard.h"
#include "ui_kit/QelPalette.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/T.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Cards cast their soft shadow on the light palettes only.
bool lightPalette() { return !QelTheme::current().dark; }

// Makes a single line that ends in an ellipsis when too long, so a long name cannot make its card
// taller.
IcText *line(const QString &text, StyleRole style)
{
    return new IcText(text, IcText::Look{.style = std::move(style), .maxLines = 1, .ellipsis = true});
}

}

SrvVisitsPage::SrvVisitsPage(QWidget *parent) : RorodPage(parent)
{
    setObjectName(QStringLiteral("srv.visits"));
    auto *reload = new GlassIcon(QStringLiteral("⟳"), QStringLiteral("srv.refresh"));
    connect(reload, &QAbstractButton::clicked, this, [this] { Crash::act(_load(), QStringLiteral("SrvVisits.load")); });
    auto *head = new PageHeader({.title = L::t(QStringLiteral("srv.title")),
                                 .subtitle = L::t(QStringLiteral("srv.sub")),
                                 .back = true,
                                 .actions = {reload},
                                 .badge = true});
    connect(head, &PageHeader::backClicked, this, [this] { widgets::pop(this); });
    setHeader(head);
    // A body that was not built can leave busy_, none_ and rows_ null, so neither refresh() nor
    // the first load may follow.
    if (!safety_net::buildBody(this, [this] { return body(); }))
        return;
    // Before the first load state_ is neither loading nor loaded, which hides both the spinner and
    // the empty note.
    refresh();
    // The zero timer starts the fetch from the event loop, after the constructor has returned.
    // With this as its context, the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] { Crash::act(_load(), QStringLiteral("SrvVisits.load")); });
}

QWidget *SrvVisitsPage::body()
{
    auto *content = new QWidget;
    QVBoxLayout *layout = service_ui::column(content, 6, {12, 12, 12, 16});
    busy_ = new Busy(28);
    layout->addWidget(busy_, 0, Qt::AlignHCenter);
    none_ = grid_ui::emptyNote(L::t(QStringLiteral("srv.none")), QStringLiteral("srv.none"));
    none_->setContentsMargins(16, 24, 16, 24);
    layout->addWidget(none_);
    rows_ = new QVBoxLayout;
    rows_->setSpacing(6);
    layout->addLayout(rows_);
    // The stretch takes the spare height, which keeps a short list at the top.
    layout->addStretch(1);
    return list_layout::scrollColumn(QStringLiteral("srv.list"), content);
}

QCoro::Task<> SrvVisitsPage::_load()
{
    // The page can be destroyed while the coroutine is suspended, and a QPointer then turns null,
    // whereas this would dangle.
    QPointer<SrvVisitsPage> alive(this);
    state_.loading = true;
    // The old rows go before the fetch, so the spinner stands alone until the answer comes.
    state_.rows.clear();
    showRows();
    refresh();
    // C++ does not allow co_await inside a catch block, so the exception is kept here and shown
    // after the handler has ended.
    std::exception_ptr failure;
    QList<SrvVisitRow> rows;
    try {
        rows = co_await Data::srvVisits();
    } catch (...) {
        failure = std::current_exception();
    }
    // The list may have been closed while the visits were fetched.
    if (!alive)
        co_return;
    state_.loading = false;
    if (!failure) {
        state_.rows = rows;
        // Set on success only, so a failed first fetch does not claim that there are no visits.
        state_.loaded = true;
    }
    showRows();
    refresh();
    // This list shows a lost session like any other failure of its fetch.
    if (failure)
        co_await error_text::showError(this, failure, L::t(QStringLiteral("warn")));
}

// The row is taken by value because a coroutine would store a reference as a reference, and it has
// to last through the wait for the visit page.
QCoro::Task<> SrvVisitsPage::_open(SrvVisitRow row)
{
    QPointer<SrvVisitsPage> alive(this);
    co_await widgets::push(this, new SrvVisitPage(row.visID(), SrvVisitsPageState::visitTitle(row)));
    // The list may have been closed during that wait, so it is tested before its members are used
    // again.
    if (alive)
        co_await _load();
}

QWidget *SrvVisitsPage::_row(const SrvVisitRow &row)
{
    auto *card = new CoatCard({.id = QStringLiteral("srv.row.") + QString::number(row.visID()),
                               .padding = QMargins(12, 10, 12, 10),
                               .tappable = true,
                               .radius = 14,
                               .shadow = lightPalette()});
    // The shadow given above is a plain value, so follow() gets a lambda that reads the palette
    // anew.
    QelTheme::follow(card, [card] { card->setShadow(lightPalette()); });
    // The row is captured by copy, so the tap does not depend on state_.rows still holding it.
    connect(card, &CoatCard::tapped, this, [this, row] { Crash::act(_open(row), QStringLiteral("SrvVisits.open")); });
    auto *columns = new QHBoxLayout;
    columns->setSpacing(10);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(line(SrvVisitsPageState::titleLine(row), [] { return T::bold(13.5); }));
    // Empty lines are left out, so a card has one to three lines of text.
    for (const QString &more : {SrvVisitsPageState::placeLine(row), SrvVisitsPageState::planLine(row)})
        if (!more.isEmpty())
            texts->addWidget(line(more, [] { return T::reg(12, C::muted()); }));
    columns->addLayout(texts, 1);
    // Copied out so that the colour lambda does not hold the row reference, which may be gone when
    // it runs.
    const qint64 status = row.status();
    columns->addWidget(new StatusChip(
                           row.statusText().value_or(QString()),
                           [status] { return service_ui::srvStatusColor(status); },
                           QStringLiteral("srv.rowstatus.") + QString::number(row.visID())),
                       0, Qt::AlignVCenter);
    card->content()->addLayout(columns);
    return card;
}

void SrvVisitsPage::showRows()
{
    // The previous cards are removed first; otherwise each load would add its rows below the old
    // ones.
    emptyLayout(rows_);
    for (const SrvVisitRow &row : state_.rows)
        rows_->addWidget(_row(row));
}

void SrvVisitsPage::refresh()
{
    busy_->setVisible(state_.loading);
    none_->setVisible(state_.showsEmptyNote());
}
