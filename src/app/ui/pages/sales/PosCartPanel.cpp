/*
 * Builds the cart side of the sales page once, then redraws it from the shared PosState.
 * buildCartPanel calls the part builders and stacks their widgets in one card. refreshCart takes
 * totals worked out by its caller, decides which columns fit, keeps one PosCartRow per cart line
 * through rows_ and fills in the figures. Edits go the other way: a row signals, and the handler
 * connected in rowFor calls the state with that row's line. The builders must run before
 * refreshCart, which uses their widgets without a null check.
 */
#include "ui/pages/sales/PosPage.h"

#include "core/Crash.h"
#include "core/Fmt.h"
#include "core/L.h"
#include "session/AppSession.h"
#include "ui/Caption.h"
#include "ui/FitText.h"
#include "ui/GhostButton.h"
#include "ui/IcText.h"
#include "ui/ListLayout.h"
#include "ui/NumBox.h"
#include "ui/pages/sales/PosCartRow.h"
#include "ui_kit/C.h"
#include "ui_kit/CoatCard.h"
#include "ui_kit/T.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

namespace {

// A caption wider than its column is drawn smaller, never cut.
IcText *headCaption(const QString &text, Qt::Alignment alignment)
{
    return new FitText(text, IcText::Look{.style = [] { return T::bold(11.5, C::muted()); }, .alignment = alignment,
                                          .maxLines = 1});
}

// One figure of the totals card: the label small and muted, the value under it.
QWidget *sumCell(const QString &label, const QString &key, IcText *&value, Qt::Alignment alignment, bool net = false)
{
    // The value text is handed back through the reference, so the caller's member points into the
    // cell and refreshCart can fill it later. It starts empty and runs left to right even when the
    // label does not.
    auto *cell = new QWidget;
    auto *column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(new Caption(label));
    // net is captured by value because the style function is stored and outlives this call.
    value = new FitText(QString(), IcText::Look{.style = [net] {
                                                   return net ? T::bold(17, C::accent()) : T::bold(13.5, C::ink());
                                               },
                                               .direction = Qt::LeftToRight,
                                               .alignment = alignment,
                                               .maxLines = 1});
    value->setObjectName(key);
    column->addWidget(value);
    return cell;
}

}

QWidget *PosPage::buildCartPanel()
{
    auto *panel = new CoatCard(CoatCard::Look{.id = QStringLiteral("pos.cart"), .padding = {10, 10, 10, 10}, .radius = 16});
    backItems_ = new GhostButton(L::t(QStringLiteral("pos.backItems")), QStringLiteral("pos.backitems"));
    backItems_->setFixedHeight(36);
    connect(backItems_, &QAbstractButton::clicked, this, [this] { state_->_showCart(false); });
    buildCartHead();
    buildCartRows();
    // This row comes back as a bare layout with no owner until addLayout takes it below. The other
    // parts are left in members instead, because refreshCart shows, hides or fills them.
    QHBoxLayout *disRow = buildDocDisRow();
    buildAllDisRow();
    buildTotalsCard();
    panel->content()->setSpacing(8);
    panel->content()->addWidget(backItems_);
    panel->content()->addWidget(cartHead_);
    // Only the list has a stretch, so it takes the spare height and scrolls, while the parts
    // around it keep their own heights.
    panel->content()->addWidget(cartScroll_, 1);
    panel->content()->addLayout(disRow);
    panel->content()->addWidget(allDisRow_);
    panel->content()->addWidget(totalsCard_);
    cartPanel_ = panel;
    return panel;
}

// The captions over the rows' price, discount, quantity and total.
void PosPage::buildCartHead()
{
    auto *head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(PosCartRow::gap);
    // The price caption stretches and the others have the fixed widths of PosCartRow, the same
    // split as the row's second line. A width changed in one place only would put the captions out
    // of line.
    head->addWidget(headCaption(L::t(QStringLiteral("mb.colPrice")), Qt::AlignLeading | Qt::AlignVCenter), 1);
    headDis_ = headCaption(L::t(QStringLiteral("pos.colDis")), Qt::AlignCenter);
    headDis_->setFixedWidth(PosCartRow::disWidth);
    auto *qty = headCaption(L::t(QStringLiteral("pos.qty")), Qt::AlignCenter);
    qty->setFixedWidth(PosCartRow::qtyWidth);
    // Over the rows' totals, which are figures set right whatever the language.
    headTotal_ = headCaption(L::t(QStringLiteral("pos.total")), Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
    headTotal_->setFixedWidth(PosCartRow::totalWidth);
    // This second total caption stands over the delete button. A narrow row has its total at the
    // end of its first line, so refreshCart gives this one the text then and empties it otherwise.
    // It is never hidden here, because its width keeps the other captions in place.
    headTotalCap_ = headCaption(L::t(QStringLiteral("pos.total")), Qt::AlignCenter);
    headTotalCap_->setObjectName(QStringLiteral("pos.totalcap"));
    headTotalCap_->setFixedWidth(PosCartRow::lastWidth);
    head->addWidget(headDis_);
    head->addWidget(qty);
    head->addWidget(headTotal_);
    head->addWidget(headTotalCap_);
    cartHead_ = new QWidget;
    cartHead_->setLayout(head);
    // The captions line up with the rows' second line, inside the rows' own padding.
    head->setContentsMargins(8, 0, 8, 0);
}

// The note and the stretch are added first and stay behind the rows. refreshCart inserts each row
// at its line's index, so position i in this layout is line i of the cart.
void PosPage::buildCartRows()
{
    auto *rowsBox = new QWidget;
    cartScroll_ = list_layout::scrollColumn(QStringLiteral("pos.cartlist"), rowsBox);
    cartRows_ = new QVBoxLayout(rowsBox);
    cartRows_->setContentsMargins(0, 0, 0, 0);
    cartRows_->setSpacing(6);
    cartEmpty_ = new IcText(L::t(QStringLiteral("pos.cartEmpty")),
                            IcText::Look{.style = [] { return T::reg(12.5, C::muted()); }, .centred = true});
    cartEmpty_->setObjectName(QStringLiteral("pos.cartEmpty"));
    cartRows_->addWidget(cartEmpty_);
    cartRows_->addStretch(1);
}

QHBoxLayout *PosPage::buildDocDisRow()
{
    docDis_ = new NumBox(QStringLiteral("pos.discount"), NumBox::Look{.width = 110, .height = 36, .fontSize = 13});
    connect(docDis_, &NumBox::edited, this, [this](const QString &text) {
        // The text is stored before the refresh because refreshCart writes docDisC back into this
        // box. The other way round, the old text would replace what was just typed.
        state_->docDisC = text;
        refresh();
    });
    auto *disRow = new QHBoxLayout;
    disRow->addWidget(new Caption(L::t(QStringLiteral("pos.discount"))), 1, Qt::AlignVCenter);
    disRow->addWidget(docDis_);
    return disRow;
}

// The discount given to every line at once.
void PosPage::buildAllDisRow()
{
    allDis_ = new NumBox(QStringLiteral("pos.alldis"),
                         NumBox::Look{.width = 70, .height = 36, .fontSize = 13, .hint = QStringLiteral("0")});
    // Typing only stores the text. The lines change when the button beside it is pressed and
    // _applyAllDis reads it from the state.
    connect(allDis_, &NumBox::edited, this, [this](const QString &text) { state_->allDisC = text; });
    auto *apply = new GhostButton(L::t(QStringLiteral("pos.allDisApply")), QStringLiteral("pos.alldisapply"));
    apply->setFixedHeight(36);
    connect(apply, &QAbstractButton::clicked, this, [this] { Crash::act(state_->_applyAllDis(), PosState::crashTask()); });
    auto *allRow = new QHBoxLayout;
    allRow->setContentsMargins(0, 0, 0, 0);
    allRow->addWidget(new Caption(L::t(QStringLiteral("pos.allDis"))), 1, Qt::AlignVCenter);
    allRow->addWidget(allDis_);
    allRow->addWidget(apply);
    // The layout is wrapped in a widget so that refreshCart can hide the whole row at once when
    // line discounts are off.
    allDisRow_ = new QWidget;
    allDisRow_->setLayout(allRow);
}

void PosPage::buildTotalsCard()
{
    auto *sums = new QHBoxLayout;
    sums->setSpacing(8);
    // The four cells share the width equally, and the last one passes true to get the larger
    // accent style of the net.
    sums->addWidget(sumCell(L::t(QStringLiteral("pos.sum")), QStringLiteral("pos.tot"), sumTot_, amountAlignment()), 1);
    sums->addWidget(sumCell(L::t(QStringLiteral("pos.discount")), QStringLiteral("pos.distot"), sumDis_, amountAlignment()), 1);
    sums->addWidget(sumCell(L::t(QStringLiteral("pos.tax")), QStringLiteral("pos.taxtot"), sumTax_, amountAlignment()), 1);
    sums->addWidget(sumCell(L::t(QStringLiteral("pos.net")), QStringLiteral("pos.net2"), sumNet_, amountAlignment(), true), 1);
    auto *card = new CoatCard(CoatCard::Look{.padding = {10, 8, 10, 8}, .fill = &C::bg, .radius = 12});
    card->content()->addLayout(sums);
    totalsCard_ = card;
}

// Returns the row already made for this line, or makes and connects one. The key is the line's
// address, which cannot be reused while the entry exists, because the row itself holds a shared
// pointer to the line.
PosCartRow *PosPage::rowFor(const PosState::LinePtr &line)
{
    if (PosCartRow *row = rows_.value(line.get()))
        return row;
    auto *row = new PosCartRow(line);
    // The handlers keep a weak pointer, so a connection alone never keeps a line alive. held()
    // locks it for the length of one call, so the line outlasts the call even when _removeLine
    // drops it from the cart.
    const std::weak_ptr<PosState::Line> weak = line;
    const auto held = [weak] { return weak.lock(); };
    connect(row, &PosCartRow::qtyEdited, this, [this, held] {
        if (const PosState::LinePtr l = held())
            state_->_qtyChanged(l);
    });
    connect(row, &PosCartRow::priceEdited, this, [this, held] {
        if (const PosState::LinePtr l = held())
            state_->_priceEdited(l);
    });
    connect(row, &PosCartRow::disEdited, this, [this, held] {
        if (const PosState::LinePtr l = held())
            state_->_disEdited(l);
    });
    connect(row, &PosCartRow::stepped, this, [this, held](int step) {
        if (const PosState::LinePtr l = held())
            state_->_qtyStep(l, step);
    });
    connect(row, &PosCartRow::removeClicked, this, [this, held] {
        if (const PosState::LinePtr l = held())
            state_->_removeLine(l);
    });
    connect(row, &PosCartRow::unitClicked, this, [this, held] {
        if (const PosState::LinePtr l = held())
            Crash::act(state_->_showUnitPicker(l), PosState::crashTask());
    });
    rows_.insert(line.get(), row);
    return row;
}

void PosPage::refreshCart(const CartTotals &totals)
{
    const PosState &s = *state_;
    const bool wide = wideNow();
    const bool lineDis = AppSession::showLineDiscount();
    const bool lineTotal = AppSession::showLineTotal();
    // Beside the items the cart gets its share from cartWidth. Alone it gets the page less 20, so
    // a page 400 wide leaves 380 for the narrow test.
    const int panelWidth = wide ? cartWidth(width()) : width() - 20;
    const bool narrow = cartNarrow(panelWidth, lineTotal, lineDis);
    backItems_->setVisible(!wide);
    headDis_->setVisible(lineDis);
    headTotal_->setVisible(lineTotal && !narrow);
    headTotalCap_->setSource(narrow ? L::t(QStringLiteral("pos.total")) : QString());

    // These settings are the same for every row of this pass; only the index is changed inside the
    // loop.
    PosCartRow::Shown how{.narrow = narrow,
                          .lineDiscount = lineDis,
                          .lineTotal = lineTotal,
                          .changePrice = AppSession::canChangePrice(),
                          .matCode = AppSession::showMatCode()};
    QSet<const PosState::Line *> kept;
    for (qsizetype i = 0; i < s.lines.size(); ++i) {
        const PosState::LinePtr &line = s.lines[i];
        kept.insert(line.get());
        PosCartRow *row = rowFor(line);
        // A row already in its place is left untouched, which keeps the focus in its boxes. A new
        // row has index -1 and is inserted. When A goes from A, B, C, B moves to 0 and then C to
        // 1, giving B, C, A, so leftover rows always end up behind the kept ones.
        if (cartRows_->indexOf(row) != i) {
            cartRows_->removeWidget(row);
            cartRows_->insertWidget(int(i), row);
            row->show();
        }
        how.index = int(i);
        row->present(how);
    }
    // A removed line's row goes with the next turn of the event loop, so a box
    // of it that has the focus is never deleted under the typing.
    for (auto it = rows_.begin(); it != rows_.end();) {
        // erase returns the next entry, so the iterator is stepped by hand only when the row is
        // kept.
        if (kept.contains(it.key())) {
            ++it;
            continue;
        }
        // The row stays in the layout until it is really deleted, and hiding it first takes its
        // space away at once. Its map entry goes now, so rowFor makes a fresh row if the same line
        // comes back.
        it.value()->hide();
        it.value()->deleteLater();
        it = rows_.erase(it);
    }
    cartEmpty_->setVisible(s.lines.isEmpty());
    docDis_->setText(s.docDisC);
    allDisRow_->setVisible(lineDis);
    allDis_->setText(s.allDisC);
    const int height = cartPanel_->height();
    // A panel that has no height yet counts as tall enough. After that the totals give way to the
    // list when the panel is lower than totalsNeed asks.
    totalsCard_->setVisible(height <= 0 || height >= totalsNeed(wide, lineDis));
    sumTot_->setSource(Fmt::n(totals.gross));
    // Both kinds of discount are shown as one figure: 5 on the document and 2.5 on the lines give
    // 7.5.
    sumDis_->setSource(Fmt::n(totals.docDis + totals.lineDis));
    sumTax_->setSource(Fmt::n(totals.tax));
    sumNet_->setSource(Fmt::n(totals.net));
}
