/*
 * Shows and saves a voucher of account lines, in a standard layout with a card for each line or in
 * an Orvane layout that works on the first line alone. Edits go into the shared TakePayPageState,
 * where lines are found by key, and the refresh methods redraw figures from it; rebuild replaces
 * the whole content when lines or accounts change. The foot must exist before the body, because
 * rebuild ends by updating it. Loading steps are coroutines that check the page still exists
 * before they redraw. A save that goes through leads to _afterSave and, if wanted, to the print
 * preview.
 */
#include "ui/pages/vouchers/TakePayPage.h"

#include "core/Crash.h"
#include "core/Fmt.h"
#include "core/L.h"
#include "print/NetFormat.h"
#include "print/PrinterSettings.h"
#include "session/AppSession.h"
#include "ui/AccountPick.h"
#include "ui/Attempt.h"
#include "ui/BoxRorod.h"
#include "ui/Caption.h"
#include "ui/CatChip.h"
#include "ui/DateBox.h"
#include "ui/EmptyLayout.h"
#include "ui/FootBar.h"
#include "ui/GhostButton.h"
#include "ui/GreenButton.h"
#include "ui/IcText.h"
#include "ui/NumBox.h"
#include "ui/PageHeader.h"
#include "ui/PrimaryButton.h"
#include "ui/RorodCard.h"
#include "ui/StatusChip.h"
#include "ui/pages/sales/PrintPreviewPage.h"
#include "ui/safety_net.h"
#include "ui/widgets.h"
#include "ui_kit/C.h"
#include "ui_kit/T.h"
#include "ui_kit/WidgetLook.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

const QString takePayTask = QStringLiteral("voucher");
// The property of a line's panel that remembers the panelShape text it was last built from.
const char *const shapeKey = "invoiceShape";

IcText *text(const QString &value, StyleRole style, int maxLines = 0)
{
    return new IcText(value, IcText::Look{.style = std::move(style), .maxLines = maxLines});
}

QWidget *row(std::initializer_list<std::pair<QWidget *, int>> parts)
{
    auto *box = new QWidget;
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    for (const auto &[part, stretch] : parts)
        line->addWidget(part, stretch, Qt::AlignVCenter);
    return box;
}

// The header card's rows, their controls lined up after the widest caption.
QList<QWidget *> captioned(const QList<std::pair<QString, QWidget *>> &rows)
{
    QList<Caption *> labels;
    // The width is settled over all the captions before a row is built. 56 is the least: captions
    // 40, 72 and 61 wide all get 72, while captions of 40 and 50 get 56.
    int width = 56;
    for (const auto &[caption, control] : rows) {
        labels << new Caption(caption);
        width = std::max(width, labels.last()->sizeHint().width());
    }
    QList<QWidget *> out;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        labels[i]->setFixedWidth(width);
        out << row({{labels[i], 0}, {rows[i].second, 1}});
    }
    return out;
}

QVBoxLayout *column(QWidget *box, int spacing)
{
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Amounts count as equal within half a hundredth: 100.004 matches 100, 100.01 does not. An amount
// of zero matches nothing, so an empty amount box marks no chip.
bool near(double amount, double x) { return amount > 0 && std::abs(amount - x) < 0.005; }

QString idOf(const char *lead, int i) { return QString::fromLatin1(lead) + QString::number(i); }
// The ids carry the line's position and then the invoice's: "tp.inv.pay." with 0 and 2 gives
// "tp.inv.pay.0.2". updatePanel finds the widgets again by these names, so both places must use
// the same lead.
QString idOf(const char *lead, int i, int j) { return idOf(lead, i) + u'.' + QString::number(j); }

}

TakePayPage::TakePayPage(qint64 tp, std::optional<Picked> preset, bool orvane, QWidget *parent)
    : RorodPage(parent), orvane_(orvane), state_(std::make_shared<TakePayPageState>(tp, QDateTime::currentDateTime(), preset))
{
    setObjectName(QStringLiteral("tp.page"));
    header_ = new PageHeader({.title = orvane_ ? L::t("vis.tTake") : state_->_title(), .back = true, .badge = true});
    connect(header_, &PageHeader::backClicked, this, [this] { widgets::pop(this); });
    setHeader(header_);
    setFoot(orvane_ ? orvaneFoot() : standardFoot());
    // When the body could not be built, the page starts no loading.
    if (!safety_net::buildBody(this, [this] { return buildBody(); }))
        return;
    // The zero timer holds the loading back until the event loop runs, after the constructor has
    // returned, and drops it if the page is destroyed first. The preset is captured by value
    // because the constructor's argument is gone by then.
    QTimer::singleShot(0, this, [this, preset] {
        Crash::act(_refreshNumber(), takePayTask);
        if (!preset)
            return;
        // A preset account belongs to the first line. Its invoices and its balance are fetched
        // side by side, neither waiting for the other or for the number.
        const quint64 first = state_->_lines.first().key;
        Crash::act(_loadInvoices(first), takePayTask);
        Crash::act(_refreshBalance(first), takePayTask);
    });
}

// Built after the foot: the layout shows its total there.
QWidget *TakePayPage::buildBody()
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("tp.scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *holder = new QWidget;
    holder->setAutoFillBackground(false);
    column_ = new QVBoxLayout(holder);
    column_->setContentsMargins(14, 14, 14, 14);
    scroll->setWidget(holder);
    // column_ must be in place before this call, which puts the content into it.
    rebuild();
    return scroll;
}

QWidget *TakePayPage::standardFoot()
{
    auto *foot = new FootBar;
    total_ = text(QString(), [] { return T::bold(15, C::ink()); });
    total_->setObjectName(QStringLiteral("tp.total"));
    auto *save = new GreenButton(L::t("tp.savePost"), QStringLiteral("tp.save"));
    connect(save, &QAbstractButton::clicked, this, [this] { Crash::act(_save(), takePayTask); });
    save_ = save;
    foot->content()->addWidget(new Caption(L::t("tp.total")));
    foot->content()->addWidget(total_, 1);
    foot->content()->addWidget(save);
    return foot;
}

void TakePayPage::rebuild()
{
    // The old content is hidden at once but deleted later, because a rebuild can come from a click
    // on a button inside it, such as a line's delete button, which must outlive its own signal.
    if (content_) {
        content_->hide();
        column_->removeWidget(content_);
        content_->deleteLater();
    }
    // These all point into the old content, so they are dropped before the new one is built. The
    // foot's total and save button are not part of the content and stay.
    panels_.clear();
    orvaneLive_ = chips_ = nullptr;
    amountBox_ = nullptr;
    balance_ = nullptr;
    content_ = orvane_ ? orvaneBuild() : buildStandard();
    column_->addWidget(content_);
    refreshFoot();
}

// Both layouts keep their fields, and the keyboard focus in them, while answers arrive.
void TakePayPage::refresh()
{
    if (orvane_)
        refreshOrvane();
    else
        refreshStandard();
}

void TakePayPage::refreshStandard()
{
    // The subtitle, the two buttons and the foot are changed in place. The line cards are left
    // alone here; refreshLine looks after their panels.
    header_->setSubtitle(numberText());
    if (auto *book = content_->findChild<QAbstractButton *>(QStringLiteral("tp.book")))
        book->setText(bookName());
    if (auto *cash = content_->findChild<QAbstractButton *>(QStringLiteral("tp.cash")))
        cash->setText(state_->_cashText);
    refreshFoot();
}

// No number while the chosen book's is on its way: the one shown would be another book's.
QString TakePayPage::numberText() const
{
    const TakePayPageState &s = *state_;
    return s._number.isEmpty() || s._numberPending ? QString() : L::f("tp.vNo", {s._number});
}

QString TakePayPage::bookName() const
{
    const QList<BookItem> &books = state_->_books();
    // The clamp covers an index beyond the current list: with three books, index 5 shows the third
    // one's name. The stored index is not changed.
    return books.isEmpty() ? L::t("tp.defaultBook") : books[std::clamp<int>(state_->_bookIndex, 0, books.size() - 1)].name();
}

QWidget *TakePayPage::buildStandard()
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(buildHeaderCard());
    auto *add = new GhostButton(L::t("tp.addLine"), QStringLiteral("tp.addline"));
    // A new line changes the number of cards, so the content is built again; typed text comes back
    // from the state.
    connect(add, &QAbstractButton::clicked, this, [this] {
        state_->_addLine();
        rebuild();
    });
    layout->addWidget(row({{new Caption(L::t("tp.lines")), 1}, {add, 0}}));
    for (int i = 0; i < state_->_lines.size(); ++i)
        layout->addWidget(lineCard(state_->_lines[i], i));
    layout->addStretch(1);
    header_->setSubtitle(numberText());
    return content;
}

QWidget *TakePayPage::buildHeaderCard()
{
    TakePayPageState &s = *state_;
    auto *book = new GhostButton(bookName(), QStringLiteral("tp.book"));
    connect(book, &QAbstractButton::clicked, this, [this] { Crash::act(_pickBook(), takePayTask); });
    auto *date = new DateBox(s._date.date(), QStringLiteral("tp.date"));
    // Replaces the day alone; the time of day that the state got when the page opened is kept.
    connect(date, &DateBox::picked, this, [this](const QDate &day) { state_->_date.setDate(day); });
    auto *cash = new GhostButton(s._cashText, QStringLiteral("tp.cash"));
    connect(cash, &QAbstractButton::clicked, this, [this] { Crash::act(_pickCash(), takePayTask); });
    auto *note = new BoxRorod(QStringLiteral("tp.hdrnote"), BoxRorod::Look{.hint = L::t("tp.notePh"), .height = 44,
                                                                            .maxLength = 200});
    note->setText(s._noteCtrl);
    // The text is stored with each edit, since a rebuild throws the box away and fills a new one
    // from the state.
    connect(note, &BoxRorod::edited, this, [this](const QString &typed) { state_->_noteCtrl = typed; });
    auto *card = new RorodCard;
    card->content()->setSpacing(8);
    const QList<QWidget *> rows = captioned(
        {{L::t("tp.book"), book}, {L::t("tp.date"), date}, {L::t("tp.cashbox"), cash}, {L::t("tp.note"), note}});
    for (QWidget *line : rows)
        card->content()->addWidget(line);
    return card;
}

QWidget *TakePayPage::orvaneFoot()
{
    auto *foot = new FootBar;
    auto *save = new PrimaryButton(QStringLiteral("🖨 ") + L::t("oh.takePrint"), QStringLiteral("tp.vsave"));
    connect(save, &QAbstractButton::clicked, this, [this] { Crash::act(_save(), takePayTask); });
    save_ = save;
    foot->content()->addWidget(save, 1);
    return foot;
}

QWidget *TakePayPage::orvaneBuild()
{
    // This layout reads the first line throughout, so the state must hold at least one.
    const TakePayPageState::Line &line = state_->_lines.first();
    header_->setSubtitle(line.acc ? line.acc->name : QString());
    auto *content = new QWidget;
    QVBoxLayout *layout = column(content, 12);
    layout->addWidget(orvaneAmountCard());
    // The part below the amount card is emptied and filled again by refreshOrvane, while the
    // amount box stays outside it and keeps its cursor.
    orvaneLive_ = new QWidget;
    column(orvaneLive_, 10);
    layout->addWidget(orvaneLive_);
    layout->addStretch(1);
    // Runs before rebuild has set content_, which works because refreshOrvane reaches its widgets
    // through balance_, chips_ and orvaneLive_, all set by now.
    refreshOrvane();
    return content;
}

QWidget *TakePayPage::orvaneAmountCard()
{
    const TakePayPageState::Line &line = state_->_lines.first();
    const quint64 key = line.key;
    balance_ = text(QString(), [] { return T::bold(17, C::ink()); });
    balance_->setObjectName(QStringLiteral("tp.vbal"));
    auto *amount = new NumBox(QStringLiteral("tp.amount.0"), NumBox::Look{.height = 60, .fontSize = 26, .hint = "0"});
    amount->line()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    amount->setText(line.amountCtrl);
    connect(amount, &NumBox::edited, this, [this, key](const QString &typed) {
        // The line is looked up by key at each edit instead of being captured, as a pointer into
        // the list could go stale. If the line is gone, the edit is dropped.
        if (TakePayPageState::Line *l = state_->_lineByKey(key)) {
            l->amountCtrl = typed;
            TakePayPageState::_amountChanged(*l);
            refreshOrvane();
        }
    });
    amountBox_ = amount;
    chips_ = new QWidget;
    auto *chips = new QHBoxLayout(chips_);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    auto *card = new RorodCard;
    card->content()->setSpacing(10);
    card->content()->addWidget(row({{new Caption(L::t("cust.colBalance")), 1}, {balance_, 0}}));
    card->content()->addWidget(new Caption(L::t("tp.amount")));
    card->content()->addWidget(amount);
    card->content()->addWidget(chips_);
    return card;
}

void TakePayPage::refreshOrvane()
{
    // Without the live part there is nothing to redraw: rebuild clears the pointer before it
    // builds anew.
    if (!orvaneLive_)
        return;
    const TakePayPageState::Line &line = state_->_lines.first();
    balance_->setSource(L::ltr(Fmt::n(line.acc ? line.acc->balance : 0)));
    // The chips and the live part are made again from the state on each call, so the tick on a
    // chip and the settled invoices follow the amount. The old widgets are cleared first, or the
    // new ones would pile up beside them.
    emptyLayoutLater(chips_->layout());
    emptyLayoutLater(orvaneLive_->layout());
    orvaneChips(static_cast<QHBoxLayout *>(chips_->layout()));
    if (QWidget *settled = orvaneSettled())
        orvaneLive_->layout()->addWidget(settled);
    orvaneLive_->layout()->addWidget(orvaneCash());
    refreshFoot();
}

void TakePayPage::orvaneChips(QHBoxLayout *chips)
{
    const TakePayPageState::Line &line = state_->_lines.first();
    const double balance = line.acc ? line.acc->balance : 0;
    const double last = TakePayPageState::_lastInvoice(line);
    const auto chip = [&](const QString &label, double x, const char *id) {
        // The tick follows the line's amount, not the last click: typing 250 against a balance of
        // 250 marks the balance chip. If the last invoice is also 250, both chips are marked.
        const bool selected = near(line.amount, x);
        auto *c = new CatChip(selected ? QStringLiteral("✓ ") + label : label, selected, QString::fromLatin1(id));
        const quint64 key = line.key;
        connect(c, &QAbstractButton::clicked, this, [this, key, x] {
            TakePayPageState::Line *l = state_->_lineByKey(key);
            if (!l)
                return;
            TakePayPageState::_setAmount(*l, x);
            // The amount was set in the state, not typed, so the box has to be given the new text
            // here.
            amountBox_->setText(l->amountCtrl);
            refreshOrvane();
        });
        chips->addWidget(c);
    };
    // A balance or last invoice of zero or less gets no chip, as there would be nothing to collect
    // with it.
    if (balance > 0)
        chip(L::t("oh.allBal"), balance, "tp.vall");
    if (last > 0)
        chip(L::f("oh.lastInv", {Fmt::n(last)}), last, "tp.vlast");
    chips->addStretch(1);
}

QWidget *TakePayPage::orvaneSettled()
{
    const TakePayPageState::Line &line = state_->_lines.first();
    if (!line.invShown)
        return nullptr;
    const bool anyPaid = std::any_of(line.allocs.begin(), line.allocs.end(),
                                     [](const TakePayPageState::Alloc &a) { return a.amount > 0; });
    // The list of settled invoices appears only under the oldest-first setting and once some
    // invoice has an amount. Otherwise the summary may show, if there are no invoices, or else
    // nothing.
    if (AppSession::collectOldestFirst() && anyPaid) {
        auto *box = new QWidget;
        QVBoxLayout *layout = column(box, 8);
        layout->addWidget(text(QStringLiteral("🕒 ") + L::t("oh.oldest"), [] { return T::bold(13, C::sub()); }));
        auto *card = new RorodCard;
        card->content()->setSpacing(8);
        for (int j = 0; j < line.allocs.size(); ++j) {
            const TakePayPageState::Alloc &a = line.allocs[j];
            // Unpaid invoices are skipped but still counted in the ids: amounts of 0, 30 and 20
            // show as "tp.vinv.1" and "tp.vinv.2".
            if (a.amount <= 0)
                continue;
            const QString label = QStringLiteral("📄 ") + a.row.iNum().value_or(QString()) + QStringLiteral(" · ")
                                  + L::ltr(a.row.iDate().value_or(QString()));
            auto *paid = new StatusChip(QStringLiteral("✓ ") + Fmt::n(a.amount), [] { return C::success(); },
                                        idOf("tp.vinv.", j), 12);
            card->content()->addWidget(row({{text(label, [] { return T::reg(13, C::ink()); }, 1), 1}, {paid, 0}}));
        }
        layout->addWidget(card);
        return box;
    }
    if (line.allocs.isEmpty() && !line.invSummary.isEmpty()) {
        auto *summary = new Caption(line.invSummary);
        summary->setObjectName(QStringLiteral("tp.inv.sum.0"));
        return summary;
    }
    // A null result tells refreshOrvane to add no widget for this part.
    return nullptr;
}

QWidget *TakePayPage::orvaneCash()
{
    // With no cash account chosen this is a button that opens the picker; once one is set, its
    // name shows as plain text.
    if (!state_->_cash) {
        auto *cash = new GhostButton(state_->_cashText, QStringLiteral("tp.cash"), GhostButton::Look{.fullWidth = true});
        connect(cash, &QAbstractButton::clicked, this, [this] { Crash::act(_pickCash(), takePayTask); });
        return cash;
    }
    auto *box = text(QStringLiteral("🧾 ") + L::f("oh.box", {state_->_cashText}), [] { return T::reg(13, C::sub()); });
    box->setObjectName(QStringLiteral("tp.vbox"));
    return box;
}

QWidget *TakePayPage::lineCard(const TakePayPageState::Line &line, int i)
{
    // The handlers hold the line's key, not its position, because positions shift when a line is
    // removed. The position i serves only for the widget ids, which a rebuild numbers afresh.
    const quint64 key = line.key;
    const QString prompt = L::t(state_->tp == 7 ? "tp.pickCustAcc" : "tp.pickAcc");
    auto *acc = new GhostButton(line.acc ? line.acc->name : prompt, idOf("tp.acc.", i), GhostButton::Look{.fullWidth = true});
    connect(acc, &QAbstractButton::clicked, this, [this, key] { Crash::act(_pickAccount(key), takePayTask); });
    auto *del = new GhostButton(QString(), idOf("tp.del.", i),
                                GhostButton::Look{.color = [] { return C::danger(); }, .icon = U'\u2715'});
    connect(del, &QAbstractButton::clicked, this, [this, key] {
        state_->_removeLine(key);
        rebuild();
    });
    auto *amount = new NumBox(idOf("tp.amount.", i), NumBox::Look{.hint = L::t("tp.amount")});
    amount->setText(line.amountCtrl);
    connect(amount, &NumBox::edited, this, [this, key](const QString &typed) {
        if (TakePayPageState::Line *l = state_->_lineByKey(key)) {
            l->amountCtrl = typed;
            // The state works out the amount from the text just stored, so the text must be set
            // first. refreshLine then redraws the invoice figures without touching this box.
            TakePayPageState::_amountChanged(*l);
            refreshLine(key);
        }
    });
    auto *note = new BoxRorod(idOf("tp.note.", i), BoxRorod::Look{.hint = L::t("tp.lineNote"), .height = 40,
                                                                  .maxLength = 200});
    note->setText(line.noteCtrl);
    connect(note, &BoxRorod::edited, this, [this, key](const QString &typed) {
        if (TakePayPageState::Line *l = state_->_lineByKey(key))
            l->noteCtrl = l->note = typed;
    });
    auto *card = new RorodCard;
    card->content()->setSpacing(8);
    card->content()->addWidget(row({{acc, 1}, {del, 0}}));
    card->content()->addWidget(row({{amount, 1}, {note, 1}}));
    auto *panel = new QWidget;
    new QVBoxLayout(panel);
    panel->layout()->setContentsMargins(0, 0, 0, 0);
    card->content()->addWidget(panel);
    // refreshLine finds the panel through this map, so it must be entered before the call below. A
    // new panel has no shape property yet, which makes that call fill it.
    panels_.insert(key, panel);
    refreshLine(key);
    return card;
}

void TakePayPage::refreshLine(quint64 key)
{
    // The Orvane layout has no line panels; its live part is redrawn instead.
    if (orvane_) {
        refreshOrvane();
        return;
    }
    // A line may have been removed, or its panel not built, by the time an answer arrives; then
    // nothing is redrawn.
    QWidget *panel = panels_.value(key);
    const TakePayPageState::Line *line = state_->_lineByKey(key);
    if (!panel || !line)
        return;
    int index = 0;
    // The search needs no end check, since _lineByKey has just found a line with this key.
    while (state_->_lines[index].key != key)
        ++index;
    panel->setVisible(line->invShown);
    const QString shape = panelShape(*line, index);
    // Same shape means the same rows, so the figures are updated in place. A different shape, such
    // as a new invoice list or a line that moved, empties the panel and builds it again.
    if (panel->property(shapeKey).toString() == shape) {
        updatePanel(panel, *line, index);
        refreshFoot();
        return;
    }
    // Stored together with the build, so that the next refresh compares against what the panel now
    // holds.
    panel->setProperty(shapeKey, shape);
    QLayout *layout = panel->layout();
    emptyLayoutLater(layout);
    if (line->invShown) {
        layout->addWidget(text(L::t("tp.inv.title"), [] { return T::bold(13, C::ink()); }));
        auto *summary = text(line->invSummary, [] { return T::reg(12, C::muted()); });
        summary->setObjectName(idOf("tp.inv.sum.", index));
        layout->addWidget(summary);
        for (int j = 0; j < line->allocs.size(); ++j)
            layout->addWidget(invRow(*line, line->allocs[j], index, j));
    }
    refreshFoot();
}

// What a line's invoice panel was built for: while it holds, a change only redraws
// the figures, so the pay box or tick box the user is in keeps the keyboard.
QString TakePayPage::panelShape(const TakePayPageState::Line &line, int index)
{
    QStringList parts{QString::number(index), line.invShown ? QStringLiteral("shown") : QStringLiteral("hidden")};
    // Oldest first, the panel holds no box and its figures change colour with what they show.
    const bool oldestFirst = AppSession::collectOldestFirst();
    for (const TakePayPageState::Alloc &a : line.allocs)
        parts << QString::number(a.row.id()) + (a.old ? QStringLiteral("old") : QString())
                     + (oldestFirst ? u'=' + QString::number(a.amount) : QString());
    return parts.join(u',');
}

void TakePayPage::updatePanel(QWidget *panel, const TakePayPageState::Line &line, int index)
{
    // Each widget is looked up by id and skipped when absent: the delegate button exists for old
    // invoices alone, and the tick and pay boxes only when the oldest-first setting is off.
    if (auto *summary = panel->findChild<IcText *>(idOf("tp.inv.sum.", index)))
        summary->setSource(line.invSummary);
    for (int j = 0; j < line.allocs.size(); ++j) {
        const TakePayPageState::Alloc &a = line.allocs[j];
        if (auto *who = panel->findChild<QAbstractButton *>(idOf("tp.inv.del.", index, j)))
            who->setText(state_->_delName(a.delegateId));
        if (auto *check = panel->findChild<QCheckBox *>(idOf("tp.inv.chk.", index, j)))
            check->setChecked(a.on);
        // The id belongs to the line edit inside the pay box, so the NumBox itself is reached as
        // its parent. Under oldest first the same id names a plain text, which this search by type
        // does not match.
        if (auto *editor = panel->findChild<QLineEdit *>(idOf("tp.inv.pay.", index, j)))
            if (auto *pay = qobject_cast<NumBox *>(editor->parentWidget()))
                pay->setText(a.ctrl);
    }
}

QWidget *TakePayPage::invRow(const TakePayPageState::Line &line, const TakePayPageState::Alloc &alloc, int i, int j)
{
    const quint64 key = line.key;
    const QString label = alloc.row.iNum().value_or(QString()) + QStringLiteral(" · ")
                          + L::ltr(alloc.row.iDate().value_or(QString())) + QStringLiteral("  —  ")
                          + L::t("tp.inv.remain") + u' ' + Fmt::n(alloc.row.remaining());
    QWidget *amount = nullptr;
    QWidget *check = nullptr;
    // Oldest first, the amount is shown as text and cannot be edited, with a dash for an invoice
    // that gets nothing. Otherwise the row has a tick box and a pay box.
    if (AppSession::collectOldestFirst()) {
        const bool paid = alloc.amount > 0;
        amount = text(paid ? Fmt::n(alloc.amount) : QStringLiteral("—"),
                      [paid] { return paid ? T::bold(13, C::success()) : T::reg(13, C::muted()); });
        amount->setObjectName(idOf("tp.inv.pay.", i, j));
    } else {
        auto *box = new QCheckBox;
        box->setObjectName(idOf("tp.inv.chk.", i, j));
        box->setChecked(alloc.on);
        box->setPalette(WidgetLook::editor(box->palette(), C::ink(), C::muted()));
        // The clicked signal comes from the user's action and not from setChecked, so when
        // updatePanel sets the box from the state it does not start another _tick.
        connect(box, &QCheckBox::clicked, this, [this, key, j](bool on) { Crash::act(_tick(key, j, on), takePayTask); });
        check = box;
        auto *pay = new NumBox(idOf("tp.inv.pay.", i, j), NumBox::Look{.width = 96, .hint = L::t("tp.inv.pay")});
        pay->setText(alloc.ctrl);
        connect(pay, &NumBox::edited, this, [this, key, j, pay](const QString &typed) {
            TakePayPageState::Line *l = state_->_lineByKey(key);
            // The position j was fixed when the row was built, and the line may have fewer
            // invoices since, so both line and index are checked before use.
            if (!l || j >= l->allocs.size())
                return;
            l->allocs[j].ctrl = typed;
            TakePayPageState::_payTyped(*l, j);
            // _payTyped may change the text it was given, so the box is set from the state again
            // before the rest of the panel is refreshed.
            pay->setText(l->allocs[j].ctrl);
            refreshLine(key);
        });
        amount = pay;
    }
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *first = new QHBoxLayout;
    if (check)
        first->addWidget(check);
    first->addWidget(text(label, [] { return T::reg(12.5, C::ink()); }, 2), 1, Qt::AlignVCenter);
    first->addWidget(amount);
    layout->addLayout(first);
    // An old invoice gets a second row with a warning and a button for its delegate, on an amber
    // ground.
    if (alloc.old) {
        auto *who = new GhostButton(state_->_delName(alloc.delegateId), idOf("tp.inv.del.", i, j));
        connect(who, &QAbstractButton::clicked, this, [this, key, j] { Crash::act(_pickDelegate(key, j), takePayTask); });
        layout->addWidget(row({{text(QStringLiteral("⚠ ") + L::t("tp.inv.old"), [] { return T::reg(12, C::amber()); }), 1},
                               {who, 0}}));
        box->setAutoFillBackground(true);
        QPalette palette = box->palette();
        palette.setColor(QPalette::Window, C::amberSoft());
        box->setPalette(palette);
    }
    return box;
}

void TakePayPage::refreshFoot()
{
    // The Orvane foot has no total, so total_ stays null there. The save button exists in both.
    if (total_)
        total_->setSource(Fmt::n(state_->_footTotal()));
    save_->setEnabled(!state_->_busy);
}

QCoro::Task<> TakePayPage::_refreshNumber()
{
    QPointer<TakePayPage> alive(this);
    const std::shared_ptr<TakePayPageState> s = state_;
    // Only a lost session is taken here; anything else goes on to the runner.
    const Attempt::Steps steps{.raisesFailure = true};
    const Attempt number = co_await Attempt::on(this, s->_refreshNumber(), steps);
    // After a lost session neither the redraw nor the loading of reports goes ahead.
    if (number.lost)
        co_return;
    if (alive)
        refresh();
    co_await Attempt::on(alive.data(), s->_loadReports(), steps);
}

QCoro::Task<> TakePayPage::_loadInvoices(quint64 key)
{
    QPointer<TakePayPage> alive(this);
    // The copy keeps the state alive through the wait even if the page, which holds the other
    // reference, is closed meanwhile.
    const std::shared_ptr<TakePayPageState> s = state_;
    // Redrawn once before the request, to show the line as it stands, and again when the answer is
    // in.
    refreshLine(key);
    co_await s->_loadInvoices(key);
    if (alive)
        refreshLine(key);
}

QCoro::Task<> TakePayPage::_pickBook()
{
    QPointer<TakePayPage> alive(this);
    QStringList names;
    for (const BookItem &b : state_->_books())
        names << b.name();
    if (names.isEmpty())
        co_return;
    const std::optional<QString> chosen = co_await widgets::chooseOne(this, L::t("tp.book"), names);
    if (!alive || !chosen)
        co_return;
    const int index = int(names.indexOf(*chosen));
    // A name not in the list, or the book already in use, leaves the number as it is.
    if (index < 0 || index == state_->_bookIndex)
        co_return;
    state_->_bookIndex = index;
    // The task runs up to its first wait as soon as it is called, so the refresh draws the new
    // book's name without waiting for the answer. While the state marks the number as pending,
    // numberText leaves it blank.
    QCoro::Task<> fetching = _refreshNumber();
    refresh();
    co_await std::move(fetching);
}

QCoro::Task<> TakePayPage::_pickCash()
{
    QPointer<TakePayPage> alive(this);
    const QString title = L::t(state_->tp == 7 ? "tp.cashDebit" : "tp.cashCredit");
    // A named request: GCC 12 destroys a braced temporary of a co_await twice.
    AccountPick::Request request{.kind = QStringLiteral("entry"), .tp = 22, .scope = 0, .title = title, .showScopes = true};
    const std::optional<Picked> picked = co_await AccountPick::open(this, std::move(request));
    // Closing the picker without a choice keeps the cash account that was set before.
    if (!alive || !picked)
        co_return;
    state_->_cash = picked;
    state_->_cashText = picked->name;
    refresh();
}

QCoro::Task<> TakePayPage::_pickAccount(quint64 key)
{
    QPointer<TakePayPage> alive(this);
    const qint64 scope = state_->tp == 7 ? 3 : 4;
    AccountPick::Request request{.kind = QStringLiteral("entry"), .tp = 22, .scope = scope,
                                 .title = L::t("tp.partyAcc"), .showScopes = true};
    const std::optional<Picked> picked = co_await AccountPick::open(this, std::move(request));
    if (!alive || !picked)
        co_return;
    // Looked up after the wait, not before it, as the line may have been removed while the picker
    // was open.
    TakePayPageState::Line *line = state_->_lineByKey(key);
    if (!line)
        co_return;
    line->acc = picked;
    // refreshLine does not touch the account button, so the content is rebuilt to show the new
    // name. Loading starts after that, when the line has its new panel.
    rebuild();
    co_await _loadInvoices(key);
}

QCoro::Task<> TakePayPage::_tick(quint64 key, int j, bool value)
{
    QPointer<TakePayPage> alive(this);
    TakePayPageState::Line *line = state_->_lineByKey(key);
    if (!line || j >= line->allocs.size())
        co_return;
    const bool taken = TakePayPageState::_tick(*line, j, value);
    // This comes before the message, so that a refused tick is already set back to the state's
    // value while the message is open.
    refreshLine(key);
    if (!taken)
        co_await widgets::showMessage(this, L::t("warn"), L::t("tp.inv.overLine"));
}

QCoro::Task<> TakePayPage::_pickDelegate(quint64 key, int j)
{
    QPointer<TakePayPage> alive(this);
    if (state_->_delegates.isEmpty()) {
        co_await widgets::showMessage(this, L::t("warn"), L::t("tp.inv.noDelegates"));
        co_return;
    }
    QStringList names;
    for (const NamedItem &d : state_->_delegates)
        names << d.name();
    const std::optional<QString> chosen = co_await widgets::chooseOne(this, L::t("tp.inv.delegate"), names);
    if (!alive || !chosen)
        co_return;
    TakePayPageState::Line *line = state_->_lineByKey(key);
    // The index is checked before the invoice is taken, because the list can change while the
    // chooser is open. The panel is redrawn only if the state accepts the name.
    if (line && j < line->allocs.size() && state_->_pickDelegate(line->allocs[j], *chosen))
        refreshLine(key);
}

QCoro::Task<> TakePayPage::_save()
{
    QPointer<TakePayPage> alive(this);
    const std::shared_ptr<TakePayPageState> s = state_;
    // A second click during a save ends here, before a second save could start.
    if (s->_busy)
        co_return;
    // The save runs up to its first wait here, marking the voucher busy, so the button can show it.
    QCoro::Task<TakePayPageState::SaveOutcome> saving = s->_saveCore();
    refreshFoot();
    Attempt::Steps steps;
    steps.redraw = [this](const Attempt &) { rebuild(); };
    const Attempted<TakePayPageState::SaveOutcome> saved = co_await Attempt::on(this, std::move(saving), steps);
    // An attempt that did not succeed ends here, and neither _afterSave nor printing follows.
    if (!saved.ok())
        co_return;
    const std::optional<TakePayPageState::SaveOutcome> outcome = saved.value;
    using Kind = TakePayPageState::SaveOutcome::Kind;
    // A refused or failed save has an outcome too, with its own title and text; it is shown and
    // nothing is printed.
    if (outcome->kind == Kind::Refused || outcome->kind == Kind::Failed) {
        co_await widgets::showMessage(this, outcome->title, outcome->text);
        co_return;
    }
    const bool print = co_await _afterSave(*outcome);
    if (alive && print)
        co_await _print(*outcome);
}

QCoro::Task<bool> TakePayPage::_afterSave(TakePayPageState::SaveOutcome outcome)
{
    using Kind = TakePayPageState::SaveOutcome::Kind;
    // The Orvane layout prints without asking. First it shows the posting text, if the voucher was
    // sent and that text is other than the usual posted one. The standard layout asks, and its
    // answer decides on printing.
    if (orvane_) {
        if (outcome.kind == Kind::Sent && outcome.postText != L::t("tp.posted"))
            co_await widgets::showMessage(this, L::t("warn"), outcome.postText);
        co_return true;
    }
    const QString title = outcome.kind == Kind::Queued ? L::t("tp.savedLocalT") : L::t("done");
    const bool print = co_await widgets::ask(this, title, outcome.text, L::t("prn.print"), L::t("ok"));
    co_return print;
}

PrintPreviewArgs TakePayPage::previewArgs(const TakePayPageState::SaveOutcome &outcome) const
{
    const bool direct = orvane_ && PrinterSettings::anySet();
    return {.tp = state_->tp,
            .docId = outcome.doc ? 0 : outcome.id,
            .propId = state_->_prop,
            .title = state_->_title(),
            .localDoc = outcome.doc,
            .direct = direct,
            .popAfterPrint = direct,
            .reportId = 0};
}

// The standard layout leaves the preview open over the next voucher; the
// Orvane mode waits for it and closes with what the collection came to.
QCoro::Task<> TakePayPage::_print(TakePayPageState::SaveOutcome outcome)
{
    QPointer<TakePayPage> alive(this);
    auto *preview = new PrintPreviewPage(previewArgs(outcome));
    if (!orvane_) {
        // The push is started but not awaited, so this task ends while the preview is still open.
        Crash::act(widgets::push(this, preview), takePayTask);
        co_return;
    }
    const QVariant printed = co_await widgets::push(this, preview);
    // The page closes with the same message whether or not the preview printed, so its result is
    // not used.
    Q_UNUSED(printed);
    if (!alive)
        co_return;
    // A queued voucher closes with the saved-locally text, another outcome with its receipt
    // number.
    const bool queued = outcome.kind == TakePayPageState::SaveOutcome::Kind::Queued;
    widgets::pop(this, queued ? L::t("oh.savedLocal") : L::f("oh.receiptSaved", {outcome.number}));
}

QCoro::Task<> TakePayPage::_refreshBalance(quint64 key)
{
    QPointer<TakePayPage> alive(this);
    const std::shared_ptr<TakePayPageState> s = state_;
    const bool changed = co_await s->_refreshBalance(key);
    // An unchanged balance, or a page closed during the wait, needs no redraw.
    if (alive && changed)
        refresh();
}
