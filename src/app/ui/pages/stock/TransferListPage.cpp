/*
 * Builds the two-tab transfer screen and keeps its widgets in step with a shared
 * TransferListState. Loading and tab changes alter the state first; refresh then copies the tab,
 * note and busy flag to the widgets, while showRows hands the rows and store names to the list's
 * model. The coroutines are written for a page that may be destroyed while they wait, with
 * QPointer or Attempt guarding its use afterwards. The first load is queued by the constructor and
 * reads the store names before the rows.
 */
#include "ui/pages/stock/TransferListPage.h"

#include "core/Crash.h"
#include "core/L.h"
#include "ui/Attempt.h"
#include "ui/BlueButton.h"
#include "ui/Busy.h"
#include "ui/ErrorText.h"
#include "ui/FilterCard.h"
#include "ui/GlassIcon.h"
#include "ui/IcText.h"
#include "ui/PageHeader.h"
#include "ui/grid_ui.h"
#include "ui/pages/stock/TransferListModel.h"
#include "ui/pages/stock/TransferListView.h"
#include "ui/pages/stock/TransferPage.h"
#include "ui/safety_net.h"
#include "ui/widgets.h"
#include "ui_kit/C.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString transferListTask = QStringLiteral("transfer list");

// The screen's closing value is of no use to the list.
QCoro::Task<> discarded(QCoro::Task<QVariant> work) { co_await std::move(work); }

QString subtitleOf(int tab) { return L::t(tab == 0 ? QStringLiteral("trn.recvHint") : QStringLiteral("trn.sendHint")); }

}

TransferListPage::TransferListPage(QWidget *parent)
    : RorodPage(parent), state_(std::make_shared<TransferListState>())
{
    setObjectName(QStringLiteral("trn.listpage"));
    auto *reload = new GlassIcon(QStringLiteral("⟳"), QStringLiteral("trn.refresh"), GlassIcon::Look{.size = 38});
    connect(reload, &QAbstractButton::clicked, this, [this] { Crash::act(_load(), transferListTask); });
    header_ = new PageHeader({.title = L::t("trn.title"),
                              .subtitle = subtitleOf(state_->tabIndex),
                              .back = true,
                              .actions = {reload},
                              .badge = true});
    connect(header_, &PageHeader::backClicked, this, [this] { widgets::pop(this); });
    setHeader(header_);
    const bool built = safety_net::buildBody(this, [this] {
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(buildFilters());
        column->addWidget(buildBody(), 1);
        return body;
    });
    // When the body could not be built, list_, note_, noteBox_ and busy_ may still be null, and
    // refresh and the first load would dereference them.
    if (!built)
        return;
    refresh();
    // The zero timer starts the first load from the event loop, after the constructor has
    // returned. With the page as its context, it is dropped if the page is destroyed before that.
    QTimer::singleShot(0, this, [this] { Crash::act(_appear(), transferListTask); });
}

QWidget *TransferListPage::buildFilters()
{
    auto *card = new FilterCard;
    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(8);
    tabs->addWidget(_tabButton(L::t("trn.inbox"), 0), 1);
    tabs->addWidget(_tabButton(L::t("trn.outbox"), 1), 1);
    card->content()->addLayout(tabs);
    // Decided once, when the page is built; _new reads the books again at the click, so it does
    // not rely on this test.
    if (!TransferListState::books().isEmpty()) {
        auto *fresh = new BlueButton(L::t("trn.new"), QStringLiteral("trn.new"), BlueButton::Look{.height = 42});
        connect(fresh, &QAbstractButton::clicked, this, [this] { Crash::act(_new(), transferListTask); });
        card->content()->addWidget(fresh);
    }
    auto *around = new QWidget;
    auto *margins = new QVBoxLayout(around);
    margins->setContentsMargins(12, 12, 12, 4);
    margins->addWidget(card);
    return around;
}

BlueButton *TransferListPage::_tabButton(const QString &label, int index)
{
    // The colour functions own a share of the state and never touch the page. They read tabIndex
    // at each call, so after a tab change the same buttons only need update() to show the new
    // selection.
    const std::shared_ptr<const TransferListState> s = state_;
    const auto selected = [s, index] { return s->tabIndex == index; };
    auto *button = new BlueButton(label, QStringLiteral("trn.tab") + QString::number(index),
                                  BlueButton::Look{.height = 40,
                                                   .fill = [selected] { return selected() ? C::accent() : C::accentSoft(); },
                                                   .ink = [selected] { return selected() ? C::onAccent() : C::accent(); }});
    connect(button, &QAbstractButton::clicked, this, [this, index] { _tab(index); });
    tabs_.append(button);
    return button;
}

QWidget *TransferListPage::buildBody()
{
    auto *box = new QWidget;
    auto *stack = new QGridLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 4, 0, 12);
    column->setSpacing(0);
    note_ = grid_ui::emptyNote(QString(), QStringLiteral("trn.note"));
    noteBox_ = new QWidget;
    auto *noteMargins = new QVBoxLayout(noteBox_);
    noteMargins->setContentsMargins(12, 4, 12, 4);
    noteMargins->addWidget(note_);
    column->addWidget(noteBox_);
    list_ = new TransferListView;
    connect(list_, &TransferListView::opened, this,
            [this](qint64 rid) { Crash::act(_open(new TransferPage(rid, std::nullopt, QString())), transferListTask); });
    column->addWidget(list_, 1);
    busy_ = new Busy(28);
    stack->addLayout(column, 0, 0);
    // Same grid cell as the column, so the circle lies over the list and takes no room from it.
    stack->addWidget(busy_, 0, 0, Qt::AlignCenter);
    return box;
}

void TransferListPage::showRows()
{
    list_->transfers()->setRows(state_->rows, state_->stores);
}

void TransferListPage::refresh()
{
    header_->setSubtitle(subtitleOf(state_->tabIndex));
    for (BlueButton *tab : tabs_)
        tab->update();
    noteBox_->setVisible(state_->note.has_value());
    // Without a note the box is only hidden; the old text stays in it until the next note replaces
    // it.
    if (state_->note)
        note_->setSource(*state_->note);
    busy_->setVisible(state_->busy);
    // The circle overlaps the note and the list, so it is put back on top of them.
    busy_->raise();
}

QCoro::Task<> TransferListPage::_appear()
{
    QPointer<TransferListPage> alive(this);
    const std::shared_ptr<TransferListState> s = state_;
    // Stores come before rows so that the first cards can show names; a store missing from the map
    // is shown by its id. A failed read of the stores does not keep the rows from loading.
    co_await s->_loadStores();
    if (alive)
        co_await _load();
}

QCoro::Task<> TransferListPage::_load()
{
    const std::shared_ptr<TransferListState> s = state_;
    // A QCoro task runs at once up to its first suspension, so by now the state has cleared its
    // rows and set busy. The two calls below therefore empty the list and show the circle while
    // the answer is awaited.
    QCoro::Task<bool> loading = s->_load();
    showRows();
    refresh();
    Attempt::Steps steps;
    steps.settle = [this](const Attempt &done) {
        // After a failure the lines below are skipped, so the circle is taken away here; after a
        // success they put the rows in the model first and then refresh.
        if (done.failure)
            refresh();
    };
    // The list may have been closed while the rows were read.
    const Attempted<bool> loaded = co_await Attempt::on(this, std::move(loading), steps);
    // A false value means that a newer load has taken over. That load updates the widgets itself,
    // so this one leaves them alone.
    if (!loaded.ok() || !loaded.value)
        co_return;
    showRows();
    refresh();
}

void TransferListPage::_tab(int index)
{
    // A tap on the tab already shown neither repaints nor loads.
    if (!state_->_tab(index))
        return;
    refresh();
    Crash::act(_load(), transferListTask);
}

QCoro::Task<> TransferListPage::_new()
{
    QPointer<TransferListPage> alive(this);
    const QList<BookItem> books = TransferListState::books();
    if (books.isEmpty()) {
        co_await widgets::showMessage(this, L::t("warn"), L::t("trn.noBooks"));
        co_return;
    }
    BookItem book = books.first();
    // A single book is taken without asking.
    if (books.size() > 1) {
        QStringList names;
        for (const BookItem &each : books)
            names << each.name();
        const std::optional<QString> chosen = co_await widgets::chooseOne(this, L::t("trn.pickBook"), names);
        // The page may have gone while the choice was open, so this is tested before the page is
        // used again; without a chosen name no screen opens.
        if (!alive || !chosen)
            co_return;
        book = TransferListState::bookNamed(books, *chosen);
    }
    // A new transfer is opened with id 0 and the prop and name of its book, whereas a tapped card
    // passes its rid and no book.
    co_await _open(new TransferPage(0, book.prop(), book.name()));
}

QCoro::Task<> TransferListPage::_open(QWidget *screen)
{
    QPointer<TransferListPage> alive(this);
    // Attempt::of hands a failure back as a value, so the page can be checked before the error is
    // shown. The message could not be awaited in a catch block, where co_await is not allowed.
    const Attempt pushed = co_await Attempt::of(discarded(widgets::push(this, screen)));
    const std::exception_ptr failure = pushed.failure;
    if (!alive)
        co_return;
    if (failure)
        co_await error_text::showError(this, failure, L::t("error"));
    // A transfer sent, received or changed shows at once.
    if (alive)
        co_await _load();
}
