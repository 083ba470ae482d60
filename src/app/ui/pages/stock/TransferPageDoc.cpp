// The document side of a transfer: the header card, the lines and their units.
#include "ui/pages/stock/TransferPage.h"

#include "core/Crash.h"
#include "core/Fmt.h"
#include "core/L.h"
#include "net/TransferUserItem.h"
#include "ui/Attempt.h"
#include "ui/BoxRorod.h"
#include "ui/Caption.h"
#include "ui/GhostButton.h"
#include "ui/GridFrame.h"
#include "ui/IcText.h"
#include "ui/KitSwitch.h"
#include "ui/PickBox.h"
#include "ui/RorodCard.h"
#include "core/NumText.h"
#include "ui/StarRow.h"
#include "ui/grid_ui.h"
#include "ui/ListLayout.h"
#include "ui/pages/stock/TrnLineRow.h"
#include "ui/widgets.h"
#include "ui_kit/C.h"
#include "ui_kit/HeadInk.h"
#include "ui_kit/T.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString transferDocTask = QStringLiteral("transfer lines");
constexpr int noteLength = 200;

// One line, cut with an ellipsis so that a long name never widens the panel; 0 lines wraps.
IcText *valueText(const QString &id, StyleRole style, std::optional<Qt::LayoutDirection> direction = std::nullopt,
                  int maxLines = 1)
{
    auto *text = new IcText(QString(), IcText::Look{.style = std::move(style),
                                                    .direction = direction,
                                                    .maxLines = maxLines,
                                                    .ellipsis = maxLines == 1});
    text->setObjectName(id);
    return text;
}

// Gives one name per entry of storeIds, in the same order, so a picker's index is also a position
// in storeIds. A store without a name is listed by its number; leaving it out would shift every
// store after it.
QStringList storeOptions(const TransferPageState &s)
{
    QStringList names;
    for (const qint64 id : s.storeIds) {
        const QString name = s.storeNames.value(id);
        names << (name.isEmpty() ? QString::number(id) : name);
    }
    return names;
}

// The index picked from these names is kept as userIdx, so the order has to stay that of
// _pickUsers().
QStringList userOptions(const TransferPageState &s)
{
    QStringList names;
    for (const TransferUserItem &user : s._pickUsers())
        names << user.name();
    return names;
}

// One account below 1 is enough to turn the whole account line to the danger colour.
bool accountsMissing(const TransferPageState &s) { return s.debitAcc < 1 || s.creditAcc < 1 || s.recAcc < 1; }

}

// Stacks the back button, the header card and the lines in one scrolling column. The widgets are
// built without data and get it from the refresh methods, so this has to run before any of them.
QWidget *TransferPage::_docPanel()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 16);
    column->setSpacing(8);
    backItems_ = new GhostButton(L::t("trn.backItems"), QStringLiteral("trn.backitems"));
    backItems_->setFixedHeight(38);
    connect(backItems_, &QAbstractButton::clicked, this, [this] {
        // Clearing showDoc is all that leads back to the catalogue; the lines and the header keep
        // their values.
        state_->showDoc = false;
        refresh();
    });
    column->addWidget(backItems_, 0, Qt::AlignLeading);
    column->addWidget(_headerCard());
    column->addWidget(_linesCard());
    column->addStretch(1);
    return list_layout::scrollColumn(QStringLiteral("trn.doc"), content);
}

// Builds the card with empty pickers and texts. showPickerOptions fills in the choices and
// refreshHeaderCard the values, while the handlers connected here carry the user's changes back
// into the state.
QWidget *TransferPage::_headerCard()
{
    auto *card = new RorodCard(RorodCard::Shape{.spacing = 10});
    QVBoxLayout *column = card->content();
    number_ = valueText(QStringLiteral("trn.num"), [] { return T::bold(14); });
    date_ = valueText(QStringLiteral("trn.date"), [] { return T::reg(13); });
    auto *first = new QHBoxLayout;
    first->setSpacing(12);
    first->addWidget(Caption::over(L::t("trn.no"), number_), 1);
    first->addWidget(Caption::over(L::t("trn.date"), date_), 1);
    column->addLayout(first);
    // No options and index -1 mean nothing is chosen until showPickerOptions runs.
    from_ = new PickBox({}, -1, QStringLiteral("trn.from"));
    to_ = new PickBox({}, -1, QStringLiteral("trn.to"));
    // Picking a store starts a coroutine, because the state then reads that store's account.
    // Picking a user below only stores the index.
    connect(from_, &PickBox::picked, this, [this](int index) { Crash::act(_fromChanged(index), transferDocTask); });
    connect(to_, &PickBox::picked, this, [this](int index) { Crash::act(_toChanged(index), transferDocTask); });
    column->addWidget(Caption::over(L::t("trn.fromStore"), from_));
    column->addWidget(Caption::over(L::t("trn.toStore"), to_));
    auto *wayLine = new QHBoxLayout;
    wayLine->setSpacing(8);
    wayLine->addWidget(new Caption(L::t("trn.wayStore")));
    // The style callbacks below share ownership of the state, so they can read it whenever they
    // are called without going through the page.
    const std::shared_ptr<const TransferPageState> s = state_;
    way_ = valueText(QStringLiteral("trn.way"), [s] { return T::bold(12.5, s->_wayStore() < 1 ? C::danger() : C::ink()); });
    wayLine->addWidget(way_, 1);
    column->addLayout(wayLine);
    user_ = new PickBox({}, -1, QStringLiteral("trn.user"));
    connect(user_, &PickBox::picked, this, [this](int index) {
        state_->userIdx = index;
        refresh();
    });
    column->addWidget(Caption::over(L::t("trn.toUser"), user_));
    // The label and the switch sit in a widget of their own so that refreshHeaderCard can hide
    // both at once.
    entryRow_ = new QWidget;
    auto *entry = new QHBoxLayout(entryRow_);
    entry->setContentsMargins(0, 0, 0, 0);
    entry->addWidget(new IcText(L::t("trn.noEntry"), IcText::Look{.style = [] { return T::reg(13); }}), 1);
    noEntry_ = new KitSwitch(QStringLiteral("trn.noentry"));
    // toggled is emitted for setChecked as well as for a click, which is why refreshHeaderCard
    // blocks signals when it sets the switch.
    connect(noEntry_, &QAbstractButton::toggled, this, [this](bool on) {
        state_->noEntry = on;
        refresh();
    });
    entry->addWidget(noEntry_);
    column->addWidget(entryRow_);
    // Three accounts with their names can be long, so this text gets 0 lines, which wraps it, and
    // no ellipsis.
    acc_ = valueText(QStringLiteral("trn.acc"), [s] { return T::reg(11.5, accountsMissing(*s) ? C::danger() : C::muted()); },
                     std::nullopt, 0);
    column->addWidget(acc_);
    note_ = new BoxRorod(QStringLiteral("trn.note"), BoxRorod::Look{.height = 44, .maxLength = noteLength});
    connect(note_, &BoxRorod::edited, this, [this](const QString &text) { state_->note = text; });
    column->addWidget(Caption::over(L::t("trn.note"), note_));
    return card;
}

// Sets the choices and the selection together, with both store pickers sharing one list.
// refreshHeaderCard later moves only the selection, so call this again whenever the stores or
// users are replaced.
void TransferPage::showPickerOptions()
{
    const TransferPageState &s = *state_;
    const QStringList stores = storeOptions(s);
    list_layout::showOptions(from_, stores, s.fromIdx);
    list_layout::showOptions(to_, stores, s.toIdx);
    list_layout::showOptions(user_, userOptions(s), s.userIdx);
}

// Copies the state into the card's widgets and decides what can be edited. Only a transfer being
// composed has its pickers, switch and note enabled.
void TransferPage::refreshHeaderCard()
{
    const TransferPageState &s = *state_;
    const bool send = s.mode == TransferMode::Send;
    number_->setSource(s.number.isEmpty() ? QStringLiteral("—") : s.number);
    date_->setSource(L::ltr(s.date));
    from_->setSelected(s.fromIdx);
    to_->setSelected(s.toIdx);
    user_->setSelected(s.userIdx);
    for (PickBox *picker : {from_, to_, user_})
        picker->setEnabled(send);
    const qint64 way = s._wayStore();
    const QString wayName = s.storeNames.value(way);
    // Below 1 there is no way store and the text asks for one. Otherwise the store's name is
    // shown, or its number when it has no name.
    way_->setSource(way < 1 ? L::t("trn.needWay") : wayName.isEmpty() ? QString::number(way) : wayName);
    // The colour depends on the way store as well, so the text is repainted even if its words stay
    // the same.
    way_->update();
    // A transfer being composed always shows the entry row. Any other one shows it only when its
    // header is loaded and has WithEntry at 1.
    const bool withEntry = s.header && s.header->i(u"WithEntry") == 1;
    entryRow_->setVisible(send || withEntry);
    if (noEntry_->isChecked() != s.noEntry) {
        // Without the blocker, setChecked would emit toggled, and its handler would write noEntry
        // and call refresh() again from inside this refresh.
        const QSignalBlocker quiet(noEntry_);
        noEntry_->setChecked(s.noEntry);
    }
    noEntry_->setEnabled(send);
    // The accounts matter only while composing with an entry; with the switch on there is none to
    // describe.
    acc_->setVisible(send && !s.noEntry);
    acc_->setSource(s._accText());
    acc_->update();
    // What the user types is written to the state by the edited handler first, so this hands the
    // box the text it already has.
    note_->setText(s.note);
    note_->setEnabled(send);
}

QWidget *TransferPage::_linesCard()
{
    auto *card = new QWidget;
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *title = new IcText(L::t("trn.lines"), IcText::Look{.style = [] { return T::bold(14); }});
    title->setContentsMargins(4, 4, 4, 0);
    column->addWidget(title);
    // This heading is kept in a member because its words depend on the mode: refreshLines sets it
    // to the line total or to the delivered quantity.
    lastHead_ = grid_ui::headCell(QString(), true, &HeadInk::green);
    // The heading shares TrnLineRow::widths with the rows, so its cells have to follow the same
    // columns. The empty last widget fills the column that has no title.
    auto *head = new StarRow(TrnLineRow::widths, {grid_ui::headCell(L::t("mb.colItem"), false),
                                                  grid_ui::headCell(L::t("trn.qty")),
                                                  grid_ui::headCell(L::t("trn.price")), lastHead_, new QWidget});
    auto *rows = new QWidget;
    auto *rowsColumn = new QVBoxLayout(rows);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(0);
    noLines_ = grid_ui::emptyNote(L::t("trn.noLines"), QStringLiteral("trn.nolines"));
    rowsColumn->addWidget(noLines_);
    // The rows have a layout of their own, apart from the empty note, so rebuildLines can take
    // them out without touching the note.
    lineRows_ = new QVBoxLayout;
    lineRows_->setSpacing(0);
    rowsColumn->addLayout(lineRows_);
    auto *frame = new GridFrame(head, rows);
    frame->layout()->setContentsMargins(0, 0, 0, 0);
    frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    column->addWidget(frame);
    return card;
}

// Does as little as the change allows. A change of mode or of the lines' item and unit ids
// rebuilds all rows, a change of unit name or chip redraws one cell, and the totals are set every
// time. Quantity, price and delivered fields are not written here, so a refresh during typing
// leaves the text alone.
void TransferPage::refreshLines()
{
    const TransferPageState &s = *state_;
    lastHead_->setSource(L::t(s.mode == TransferMode::Send ? QStringLiteral("trn.lineTotal") : QStringLiteral("trn.delivered")));
    // A unit that comes late redraws the item's cell only: the row's boxes keep the keyboard.
    QString shape = QString::number(int(s.mode));
    QStringList items;
    for (const TrnLine &line : s.lines) {
        shape += QStringLiteral("|%1:%2").arg(line.mid).arg(line.uid);
        items << QStringLiteral("%1:%2").arg(line.unitName).arg(TrnLineRow::unitChip(line));
    }
    if (shape != linesShape_) {
        linesShape_ = shape;
        itemsShape_ = items;
        rebuildLines();
    }
    // After a rebuild both lists are equal and this loop changes nothing. It matters when the ids
    // stayed the same but a unit name or chip came in later.
    for (int i = 0; i < rows_.size() && i < items.size(); ++i)
        if (i >= itemsShape_.size() || itemsShape_[i] != items[i])
            rows_[i]->showItem(s.lines[i]);
    itemsShape_ = items;
    for (int i = 0; i < rows_.size() && i < s.lines.size(); ++i)
        rows_[i]->setTotal(s.lines[i].qty * s.lines[i].price);
    noLines_->setVisible(s.lines.isEmpty());
}

// Replaces every row, and with it the keyboard focus and the text in the boxes, which is why
// refreshLines calls it only when the shape changed.
void TransferPage::rebuildLines()
{
    for (TrnLineRow *row : rows_) {
        lineRows_->removeWidget(row);
        row->hide();
        // deleteLater rather than delete, since a row may still be inside its own signal when this
        // runs. hide() takes it off the screen until the event loop removes it.
        row->deleteLater();
    }
    rows_.clear();
    for (int i = 0; i < state_->lines.size(); ++i) {
        TrnLineRow *row = _lineRow(i);
        rows_.append(row);
        lineRows_->addWidget(row);
    }
}

// The index is fixed in the row's handlers, so a row is right only as long as its line keeps its
// place. Any change of order or number of lines has to lead to rebuildLines.
TrnLineRow *TransferPage::_lineRow(int index)
{
    const TransferPageState &s = *state_;
    const TrnLineRow::Shape shape{.index = index,
                                  .composing = s.mode == TransferMode::Send,
                                  .receiving = s.mode == TransferMode::Receive,
                                  .priceLocked = s.book && s.book->noPriceEdit(),
                                  .odd = index % 2 == 1};
    auto *row = new TrnLineRow(s.lines[index], shape);
    connect(row, &TrnLineRow::qtyEdited, this, [this, index](const QString &text) { _qtyEdited(index, text); });
    connect(row, &TrnLineRow::priceEdited, this, [this, index](const QString &text) { _priceEdited(index, text); });
    connect(row, &TrnLineRow::deliveredEdited, this,
            [this, index](const QString &text) { _deliveredEdited(index, text); });
    connect(row, &TrnLineRow::unitClicked, this, [this, index] { Crash::act(_showUnitPicker(index), transferDocTask); });
    connect(row, &TrnLineRow::removeClicked, this, [this, index] { Crash::act(_removeLine(index), transferDocTask); });
    return row;
}

void TransferPage::showQuantities()
{
    // Both sizes are checked because a line just added has no row yet; that row takes its quantity
    // from the line when it is built.
    for (int i = 0; i < rows_.size() && i < state_->lines.size(); ++i)
        rows_[i]->setQtyText(Fmt::upTo(state_->lines[i].qty));
}

// Writes the typed quantity into the state, then refreshes the catalogue's badge and the totals.
// The field itself is not written back, so the user's own text and cursor stay. The price and
// delivered handlers work alike, but need no badge.
void TransferPage::_qtyEdited(int index, const QString &text)
{
    // A row can outlive its line for a moment, as rebuildLines deletes it late, so the index may
    // be past the end.
    if (index >= state_->lines.size())
        return;
    state_->lines[index].qty = NumText::parse(text);
    _updateBadges();
    refresh();
}

void TransferPage::_priceEdited(int index, const QString &text)
{
    if (index >= state_->lines.size())
        return;
    state_->lines[index].price = NumText::parse(text);
    refresh();
}

void TransferPage::_deliveredEdited(int index, const QString &text)
{
    if (index >= state_->lines.size())
        return;
    // Delivered is kept apart from qty, so entering it changes neither the quantity sent nor the
    // line's total.
    state_->lines[index].delivered = NumText::parse(text);
    refresh();
}

// Opens only while composing and once the line's units have been read; until then, or with an
// empty list, a click does nothing.
QCoro::Task<> TransferPage::_showUnitPicker(int index)
{
    QPointer<TransferPage> alive(this);
    const std::shared_ptr<TransferPageState> s = state_;
    if (s->mode != TransferMode::Send || index >= s->lines.size() || !s->lines[index].units ||
        s->lines[index].units->isEmpty())
        co_return;
    QStringList names;
    for (const MatUnitRow &unit : *s->lines[index].units)
        names << unit.name().value_or(QString());
    const std::optional<QString> chosen = co_await widgets::chooseOne(this, L::t("pos.pickUnit"), names);
    // The page may have closed or the choice been cancelled while the dialog was open. The lines
    // may have changed too, but _chooseUnit checks the index again.
    if (!alive || !chosen)
        co_return;
    s->_chooseUnit(index, *chosen);
    // A new unit can change price and quantity, and refreshLines does not write those fields. A
    // shape always begins with the mode, so an empty one never matches and the next refreshLines
    // rebuilds the rows.
    linesShape_.clear();
    _updateBadges();
    refresh();
}

QCoro::Task<> TransferPage::_removeLine(int index)
{
    QPointer<TransferPage> alive(this);
    const std::shared_ptr<TransferPageState> s = state_;
    const bool yes = co_await widgets::ask(this, L::t("warn"), L::t("trn.removeAsk"));
    // The index is checked after the question, not before, because the lines can change while it
    // is open.
    if (!alive || !yes || index >= s->lines.size())
        co_return;
    s->lines.removeAt(index);
    _updateBadges();
    refresh();
}

// Asks for the units of each line that has none and is not being asked for already. It can be
// called after every tap or scan without starting the same read twice.
void TransferPage::startUnitLoads()
{
    if (state_->mode != TransferMode::Send)
        return;
    for (const TrnLine &line : state_->lines) {
        const QPair<qint64, qint64> key{line.mid, line.uid};
        if (line.units || unitsAsked_.contains(key))
            continue;
        // The key goes in before the load starts. A task runs as soon as it is created, and one
        // that ended at once would otherwise find no key to remove and leave it behind.
        unitsAsked_.insert(key);
        Crash::run(_loadUnitsForLine(line.mid, line.uid), transferDocTask);
    }
}

QCoro::Task<> TransferPage::_loadUnitsForLine(qint64 mid, qint64 uid)
{
    // The state's coroutine works on the state itself, so this copy keeps it alive while the read
    // is under way, even if the page goes.
    const std::shared_ptr<TransferPageState> s = state_;
    Attempt::Steps steps;
    steps.settle = [this, mid, uid](const Attempt &) {
        // The key is removed after a failure too. The line then still has no units, so the next
        // startUnitLoads asks again.
        unitsAsked_.remove({mid, uid});
        refresh();
    };
    co_await Attempt::on(this, s->_loadUnitsForLine(mid, uid), steps);
}

// The state moves the lines to the new store and reads its account, then the catalogue is loaded
// again. The first refresh() shows the new choice at once, since the task has already set fromIdx
// when it returns.
QCoro::Task<> TransferPage::_fromChanged(int index)
{
    const std::shared_ptr<TransferPageState> s = state_;
    QCoro::Task<bool> changing = s->_fromChanged(index);
    refresh();
    Attempt::Steps steps;
    steps.settle = [this](const Attempt &) { refresh(); };
    const Attempted<bool> changed = co_await Attempt::on(this, std::move(changing), steps);
    // The catalogue is the from store's.
    if (changed.ok() && changed.value)
        co_await _loadItems();
}

// Works like _fromChanged but ends without a catalogue load, because the items offered do not
// depend on the to store.
QCoro::Task<> TransferPage::_toChanged(int index)
{
    const std::shared_ptr<TransferPageState> s = state_;
    QCoro::Task<> changing = s->_toChanged(index);
    refresh();
    Attempt::Steps steps;
    steps.settle = [this](const Attempt &) { refresh(); };
    co_await Attempt::on(this, std::move(changing), steps);
}
