/*
 * Draws one point-of-sale screen over a shared PosState: build methods create the widgets once and
 * refresh methods write the state into them. Clicks and edits change the state or start one of its
 * coroutines, and the state answers through the hooks it was given, above all rebuild, which leads
 * back to refresh. The hooks and the orvane flag are set before any widget is built, and the start
 * step runs later from the event loop. Coroutines can outlast the page, so they keep the state by
 * shared pointer and test a guarded pointer before touching the page again.
 */
#include "ui/pages/sales/PosPage.h"

#include "core/Crash.h"
#include "core/Fmt.h"
#include "core/L.h"
#include "native/Launch.h"
#include "scan/ScanTargets.h"
#include "session/AppSession.h"
#include "ui/BoxRorod.h"
#include "ui/Busy.h"
#include "ui/Caption.h"
#include "ui/CatalogModel.h"
#include "ui/CatalogView.h"
#include "ui/CatsBar.h"
#include "ui/DimShade.h"
#include "ui/ErrorText.h"
#include "ui/FitText.h"
#include "ui/FootBar.h"
#include "ui/GhostButton.h"
#include "ui/GlassButton.h"
#include "ui/Glyph.h"
#include "ui/GreenButton.h"
#include "ui/IcText.h"
#include "ui/PageHeader.h"
#include "ui/PageStack.h"
#include "ui/SoftButton.h"
#include "ui/grid_ui.h"
#include "ui/pages/sales/AccountPickerPage.h"
#include "ui/pages/sales/PrintPreviewPage.h"
#include "ui/pages/sales/SourceInvoicePickerPage.h"
#include "ui/safety_net.h"
#include "ui/widgets.h"
#include "ui_kit/C.h"
#include "ui_kit/CoatCard.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Goes through UCS-4 because a code point above U+FFFF does not fit in one QChar and needs a
// surrogate pair.
QString glyph(char32_t code) { return QString::fromUcs4(&code, 1); }

// The box takes ownership of the layout. The margins are zeroed because a layout set on a widget
// of its own otherwise gets the style's default margins.
QWidget *bare(QLayout *layout)
{
    auto *box = new QWidget;
    layout->setContentsMargins(0, 0, 0, 0);
    box->setLayout(layout);
    return box;
}

// Opens the account picker on customers alone, with the scope fixed at 0 and the scope choice
// hidden. An empty result means that nothing was picked and is passed on as it is.
QCoro::Task<std::optional<Picked>> pickCustomerFor(QPointer<QWidget> context, qint64 tp)
{
    AccountPickerState::Args args;
    args.kind = QStringLiteral("cust");
    args.tp = tp;
    args.scope = 0;
    args.title = L::t(QStringLiteral("pos.pickCust"));
    args.showScopes = false;
    const std::optional<Picked> chosen = co_await AccountPickerPage::pick(context, args);
    co_return chosen;
}

QCoro::Task<> showPreview(QPointer<QWidget> context, PrintPreviewArgs args)
{
    co_await widgets::push(context, new PrintPreviewPage(args));
}

// With wait: whether the preview printed, once it closed; without: false at once.
QCoro::Task<bool> previewOver(QPointer<QWidget> context, PrintPreviewArgs args, bool wait)
{
    // The preview becomes a task of its own here, so the caller goes on while it is still open and
    // cannot learn whether it printed.
    if (!wait) {
        Crash::act(showPreview(context, args), PosState::crashTask());
        co_return false;
    }
    const QVariant printed = co_await widgets::push(context, new PrintPreviewPage(args));
    co_return printed.toBool();
}

}

PosPage::PosPage(int tp, int prop, QString title, QWidget *parent) : PosPage(tp, prop, std::move(title), {}, parent) {}

// scan_ is built on a reference to the state, so state_ must stay declared before it in the class:
// members are initialised in the order of declaration.
PosPage::PosPage(int tp, int prop, QString title, Args args, QWidget *parent)
    : RorodPage(parent), state_(std::make_shared<PosState>(tp, prop)), scan_(*state_), title_(std::move(title))
{
    setObjectName(QStringLiteral("pos.page"));
    setRaw(true);
    // The hooks and the flag go in before any widget is built. buildHeader and buildBottomBar read
    // orvane to choose their buttons; set later, it would leave noteButton_ null while
    // refreshHeader uses it.
    state_->hooks = hooks();
    state_->orvane = args.orvane;
    header_ = buildHeader(title_);
    setHeader(header_);
    // If the body fails to build, the constructor stops here: no foot, scan target, first drawing
    // or start step, since refresh would reach widgets that do not exist.
    built_ = safety_net::buildBody(this, [this] { return buildBody(); });
    if (!built_)
        return;
    setFoot(buildBottomBar());

    ScanTargets::attach(&scan_);
    // The width class and _peekRows come before refresh, so that the first drawing already uses
    // what they leave in the state.
    state_->wideNow = wideNow();
    state_->_peekRows();
    refresh();
    // The zero timer lets the constructor return first. With the page as its context, the call is
    // dropped if the page is destroyed before its turn. args is copied because the parameter is
    // gone by then.
    QTimer::singleShot(0, this, [this, args] { Crash::act(_start(args), PosState::crashTask()); });
}

PosPage::~PosPage() { ScanTargets::detach(&scan_); }

// Only the item column has stretch, so on a wide page it gets the width that the cart panel leaves
// over. On a narrow page refresh hides one of the two and the other fills the row.
QWidget *PosPage::buildBody()
{
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(buildItemColumn(), 1);
    row->addWidget(buildCartPanel());

    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    layout->addWidget(buildRateBar());
    layout->addWidget(buildRetSrcBar());
    layout->addLayout(row, 1);
    return body;
}

QWidget *PosPage::buildItemColumn()
{
    itemColumn_ = new QWidget;
    auto *column = new QVBoxLayout(itemColumn_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(buildSearchBar());
    column->addWidget(buildCatsBar());
    column->addWidget(buildItems(), 1);
    return itemColumn_;
}

// These closures live inside the state, which a running coroutine can keep alive after the page is
// gone. They therefore capture a QPointer and not this, which would dangle there.
PosHooks PosPage::hooks()
{
    PosHooks h;
    QPointer<PosPage> self(this);
    h.rebuild = [self] {
        if (self)
            self->refresh();
    };
    // True for as long as the page object exists, even with another page over it; isCurrent is the
    // hook that asks the page stack.
    h.isShown = [self] { return !self.isNull(); };
    h.isCurrent = [self] { return self && PageStack::isCurrent(self.data()); };
    h.message = [self](const QString &title, const QString &text) {
        Crash::run(widgets::showMessage(self.data(), title, text), PosState::crashTask());
    };
    h.ask = [self](QString title, QString text) { return widgets::ask(self.data(), title, text); };
    h.chooseOne = [self](QString title, QStringList options) {
        return widgets::chooseOne(self.data(), title, options);
    };
    h.toLogin = [self] { grid_ui::goLogin(self.data()); };
    // The timer has the page as its context, so an action still pending when the page is destroyed
    // never runs.
    h.after = [self](int ms, std::function<void()> action) {
        if (self)
            QTimer::singleShot(ms, self.data(), std::move(action));
    };
    const qint64 tp = state_->tp;
    h.pickCustomer = [self, tp] { return pickCustomerFor(self.data(), tp); };
    h.pickSource = [self](QList<SourceInvoiceRow> rows) { return SourceInvoicePickerPage::pick(self.data(), rows); };
    h.showError = [self](std::exception_ptr failure, QString title) {
        return error_text::showError(self.data(), failure, title);
    };
    h.askWith = [self](QString title, QString text, QString yes, QString no) {
        return widgets::ask(self.data(), title, text, yes, no);
    };
    h.tell = [self](QString title, QString text) { return widgets::showMessage(self.data(), title, text); };
    // Whatever title the caller set is replaced by the one the page was opened with, even while
    // the header shows a customer's name in orvane mode.
    h.preview = [self, title = title_](PrintPreviewArgs args, bool wait) {
        args.title = title;
        return previewOver(self.data(), args, wait);
    };
    h.openLink = [](const QUrl &url) { return Launch::openUrl(url); };
    h.closeWith = [self](const QString &text) {
        if (self)
            widgets::pop(self.data(), text);
    };
    return h;
}

// AlignAbsolute stops Qt from mirroring left and right by the widget's layout direction; the side
// is already chosen here from the language's direction, and mirroring would turn it round again.
Qt::Alignment PosPage::amountAlignment()
{
    return Qt::AlignAbsolute | Qt::AlignVCenter | (L::dir() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
}

bool PosPage::wideNow() const { return width() >= RorodPage::wideFrom; }

// A width of 1200 gives 480. At 900 the share of 360 is raised to 400, and at 1500 the share of
// 600 is cut to 560, so the bounds take over below 1000 and above 1400.
int PosPage::cartWidth(int width) { return std::clamp(int(width * 0.4), cartMin, cartMax); }

// Without a line total the answer is always false. With one, a panel is narrow below 330, or below
// 382 when there is a discount column too: 380 - 18 - 282 leaves 80, under the 82 needed.
bool PosPage::cartNarrow(int panelWidth, bool lineTotal, bool lineDiscount)
{
    return lineTotal && panelWidth - 18 - (lineDiscount ? 282 : 230) < 82;
}

// The least is 262, on a wide page without line discounts (196 + 66); the most is 344, on a narrow
// page with them (196 + 104 + 44).
int PosPage::totalsNeed(bool wide, bool lineDiscount) { return 196 + (wide ? 66 : 104) + (lineDiscount ? 44 : 0); }

void PosPage::resizeEvent(QResizeEvent *event)
{
    RorodPage::resizeEvent(event);
    if (!built_)
        return;
    const bool wide = wideNow();
    // The state hears only of a crossing of the wide threshold; a resize that stays on one side of
    // it just redraws.
    if (wide != state_->wideNow) {
        state_->wideNow = wide;
        // Widening shows the cart beside the catalogue: its lines want their units.
        if (wide)
            state_->_showCart(state_->cartShown);
    }
    refresh();
    // No layout sizes the checkout shade, so it has to follow the page by hand. It is null until
    // it has been built.
    if (checkout_)
        checkout_->setGeometry(rect());
}

void PosPage::back()
{
    if (state_->saving)
        return;
    if (state_->checkoutOpen) {
        closeCheckout();
        return;
    }
    if (state_->lines.isEmpty()) {
        widgets::pop(this);
        return;
    }
    // The question is asynchronous: back returns at once, and _leaveAsked does the pop itself
    // after a yes.
    Crash::act(_leaveAsked(), PosState::crashTask());
}

// One stray click must not throw a basket away: leaving a cart of lines is asked first.
QCoro::Task<> PosPage::_leaveAsked()
{
    // Back can come again while the question is open; the flag keeps a second question from
    // stacking on the first.
    if (askingLeave_)
        co_return;
    QPointer<PosPage> alive(this);
    askingLeave_ = true;
    const bool yes = co_await widgets::ask(this, L::t(QStringLiteral("warn")), L::t(QStringLiteral("pos.dropCart")),
                                           L::t(QStringLiteral("yes")), L::t(QStringLiteral("no")));
    if (!alive)
        co_return;
    askingLeave_ = false;
    // A save may have begun while the question was open, so saving is tested again before the page
    // goes.
    if (yes && !state_->saving)
        widgets::pop(this);
}

// Redraws everything from the state. The totals are computed once and handed to the cart, the foot
// and the checkout, so the three cannot show different sums.
void PosPage::refresh()
{
    PosState &s = *state_;
    const CartTotals totals = s._compute();
    const bool wide = wideNow();
    refreshHeader();
    refreshBars();
    // The setting can hide the search on any width. The category bar shares this condition, while
    // the item column below depends on the width and the cart alone.
    const bool search = AppSession::showItemSearch() && (wide || !s.cartShown);
    searchBar_->setVisible(search);
    catsBar_->setVisible(search);
    itemColumn_->setVisible(wide || !s.cartShown);
    cartPanel_->setVisible(wide || s.cartShown);
    if (wide) {
        cartPanel_->setFixedWidth(cartWidth(width()));
    } else {
        // setFixedWidth sets both the minimum and the maximum, so both must be undone, or the
        // panel would keep its wide size once the page has narrowed.
        cartPanel_->setMinimumWidth(0);
        cartPanel_->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    refreshCats();
    refreshItems();
    refreshCart(totals);
    refreshBottom(totals);
    // The first refreshes run before readyCheckout has had its turn, so checkout_ can still be
    // null when there is nothing to show.
    if (s.checkoutOpen)
        showCheckout(totals);
    else if (checkout_)
        checkout_->hide();
}

PageHeader *PosPage::buildHeader(const QString &title)
{
    custButton_ = new GlassButton(state_->_custBtnText(), QStringLiteral("pos.cust"));
    connect(custButton_, &QAbstractButton::clicked, this, [this] { Crash::act(_pickCustomer(), PosState::crashTask()); });
    QList<QWidget *> actions;
    if (state_->orvane) {
        noteButton_ = new GlassButton(glyph(Sym::document), QStringLiteral("pos.vnote"));
        connect(noteButton_, &QAbstractButton::clicked, this, [this] { Crash::act(_askNote(), PosState::crashTask()); });
        actions << noteButton_;
    }
    actions << custButton_;
    // The sale's number and date come once the page has shown.
    auto *header =
        new PageHeader({.title = title, .subtitleRoom = true, .back = true, .actions = actions, .badge = true});
    connect(header, &PageHeader::backClicked, this, &PosPage::back);
    return header;
}

// Outside orvane mode the title stays as built, and the early return also keeps away from
// noteButton_, which is null there. In orvane mode the title is the customer's name or the cash
// text, so the customer button needs only a symbol.
void PosPage::refreshHeader()
{
    const PosState &s = *state_;
    if (!s.orvane) {
        header_->setSubtitle(s.headerSub);
        custButton_->setText(s._custBtnText());
        return;
    }
    const bool has = s.customer.has_value();
    header_->setTitle(has ? s.customer->name : L::t(QStringLiteral("pos.cash")));
    header_->setSubtitle(L::t(has ? QStringLiteral("oh.onAccount") : QStringLiteral("oh.noCust")));
    custButton_->setText(glyph(Sym::group));
    // A note of spaces alone leaves the button unmarked.
    const bool noted = !s.noteC.trimmed().isEmpty();
    noteButton_->setMarked(noted);
}

QCoro::Task<> PosPage::_start(Args args)
{
    QPointer<PosPage> alive(this);
    // The coroutine's own pointer keeps the state alive through the wait, even if the page is
    // closed meanwhile.
    const std::shared_ptr<PosState> s = state_;
    co_await s->_start(args.customer, args.preset);
    if (!alive)
        co_return;
    // In turns of their own once the page has opened, rather than at the tap that opens the checkout.
    QTimer::singleShot(0, this, &PosPage::readyCheckout);
}

// Without a customer the picker opens straight away. With one, the user first chooses between
// another customer and a cash sale, which clears the customer; dismissing the choice changes
// nothing.
QCoro::Task<> PosPage::_pickCustomer()
{
    QPointer<PosPage> alive(this);
    const std::shared_ptr<PosState> s = state_;
    if (!s->customer) {
        co_await s->_chooseCustomer();
        co_return;
    }
    const QString change = L::t(QStringLiteral("pos.changeCust"));
    const QString cash = L::t(QStringLiteral("pos.cashSale"));
    const QStringList options{change, cash};
    const std::optional<QString> chosen = co_await widgets::chooseOne(this, s->customer->name, options);
    if (!alive || !chosen)
        co_return;
    // The answer comes back as the option's text, so it is compared with the translated label. The
    // two labels must differ in every language, or a change would be taken for a cash sale.
    if (*chosen == cash)
        s->_setCustomer(std::nullopt);
    else
        co_await s->_chooseCustomer();
}

QCoro::Task<> PosPage::_askNote()
{
    QPointer<PosPage> alive(this);
    // The payload is made before saving is set, so a note typed during a save would miss the
    // document.
    if (state_->saving)
        co_return;
    widgets::PromptArgs args;
    args.initial = state_->noteC;
    args.maxLength = 200;
    const std::optional<QString> typed = co_await widgets::promptText(
        this, L::t(QStringLiteral("pos.note")), L::t(QStringLiteral("pos.noteAsk")), QStringLiteral("pos.vnote.rorod"),
        args);
    // Dismissing the prompt gives no value and keeps the old note, while an empty text clears the
    // note and takes the mark off the button.
    if (!alive || !typed)
        co_return;
    state_->noteC = typed->trimmed();
    refresh();
}

QWidget *PosPage::buildRateBar()
{
    rateBar_ = new CoatCard(CoatCard::Look{.id = QStringLiteral("pos.ratebar"), .padding = {12, 8, 12, 8}, .radius = 12});
    rateText_ = new IcText(QString(), IcText::Look{.style = [] { return T::reg(12, C::ink()); }, .maxLines = 2,
                                                   .ellipsis = true});
    rateText_->setObjectName(QStringLiteral("pos.ratetext"));
    // The warning's symbol and words are bold amber, after the rule.
    rateWarn_ = new IcText(QString(), IcText::Look{.style = [] { return T::bold(12, C::amber()); }, .maxLines = 2,
                                                   .ellipsis = true});
    rateWarn_->setObjectName(QStringLiteral("pos.ratewarn"));
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    line->addWidget(rateText_);
    line->addWidget(rateWarn_, 1);
    rateBar_->content()->addLayout(line);
    return rateBar_;
}

QWidget *PosPage::buildRetSrcBar()
{
    auto *pick = new GhostButton(L::t(QStringLiteral("pos.retSrcBtn")), QStringLiteral("pos.retsrc"));
    pick->setFixedHeight(36);
    connect(pick, &QAbstractButton::clicked, this, [this] { Crash::act(state_->_retSrcPick(), PosState::crashTask()); });
    retTag_ = new IcText(QString(), IcText::Look{.style = [] { return T::reg(12.5, C::ink()); },
                                                 .alignment = Qt::AlignLeading | Qt::AlignVCenter, .maxLines = 1,
                                                 .ellipsis = true});
    retTag_->setObjectName(QStringLiteral("pos.rettag"));
    retClear_ = new SoftButton(QString(), QStringLiteral("pos.retclear"),
                               SoftButton::Look{.icon = Sym::close, .width = 36, .height = 36, .danger = true});
    connect(retClear_, &QAbstractButton::clicked, this, [this] { state_->_retSrcClear(); });
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(pick);
    line->addWidget(retTag_, 1);
    line->addWidget(retClear_);
    retBar_ = bare(line);
    return retBar_;
}

void PosPage::refreshBars()
{
    const PosState &s = *state_;
    rateBar_->setVisible(s.rates.has_value());
    if (s.rates) {
        const PosState::RateText text = s._rateText();
        const bool warn = !text.warning.isEmpty();
        // The dot belongs to the rule's label and is added only when a warning follows, so that a
        // rule on its own does not end in a separator.
        rateText_->setSource(text.rule + (warn ? QStringLiteral(" · ") : QString()));
        rateWarn_->setSource(warn ? QStringLiteral("⚠ ") + text.warning : QString());
        rateWarn_->setVisible(warn);
        rateBar_->setColors(warn ? ColorRole(&C::amberSoft) : ColorRole(&C::coat), ColorRole(&C::line));
    }
    // The source bar belongs to returns alone, and its clear button shows only once a source
    // invoice is set, which an id above 0 marks.
    retBar_->setVisible(s.tp == 23);
    retTag_->setSource(s.retLabel.isEmpty() ? L::t(QStringLiteral("pos.retSrcNone")) : s.retLabel);
    retClear_->setVisible(s.retInvId > 0);
}

QWidget *PosPage::buildSearchBar()
{
    search_ = new BoxRorod(QStringLiteral("pos.search"),
                           BoxRorod::Look{.hint = Glyph::plain(L::t(QStringLiteral("pos.search"))), .icon = Sym::search,
                                          .height = 42});
    // Each edit is stored without loading anything. refreshItems writes searchC back into the
    // field, so a stale value would overwrite what is being typed.
    connect(search_, &BoxRorod::edited, this, [this](const QString &text) { state_->searchC = text; });
    connect(search_, &BoxRorod::submitted, this, [this](const QString &text) {
        state_->searchC = text;
        // Submitting loads with the same true argument as the server search button, whereas
        // picking a category loads without it.
        Crash::act(state_->_loadItems(true), PosState::crashTask());
    });
    scanNote_ = new IcText(QString(), IcText::Look{.style = [] { return T::reg(11.5, C::success()); },
                                                   .alignment = Qt::AlignLeading | Qt::AlignVCenter, .maxLines = 1,
                                                   .ellipsis = true},
                           search_);
    scanNote_->setObjectName(QStringLiteral("pos.scannote"));
    // The note is a child lying over the field: clicks pass through it, and its filled background
    // covers the text beneath.
    scanNote_->setAttribute(Qt::WA_TransparentForMouseEvents);
    scanNote_->setAutoFillBackground(true);
    searchBar_ = search_;
    return search_;
}

QWidget *PosPage::buildCatsBar()
{
    catsBar_ = new CatsBar(QStringLiteral("pos.view"), 38);
    connect(catsBar_, &CatsBar::viewToggled, this, [this] { state_->_toggleView(); });
    connect(catsBar_, &CatsBar::picked, this, &PosPage::_pickCat);
    return catsBar_;
}

void PosPage::refreshCats()
{
    PosState &s = *state_;
    catsBar_->setListMode(s.listMode());
    // Id 0 is the chip for all categories. The chips are made anew at each refresh, and the
    // selection is applied afterwards, against the new list.
    QList<CatsBar::Chip> chips{
        {.id = 0, .label = L::t(QStringLiteral("pos.all")), .key = QStringLiteral("pos.cat.all")}};
    for (const CatItem &cat : std::as_const(s.cats))
        chips << CatsBar::Chip{.id = cat.id().trimmed().toLongLong(),
                               .label = cat.name(),
                               .key = QStringLiteral("pos.cat.") + cat.id()};
    catsBar_->setChips(chips);
    catsBar_->select(s.catId);
}

void PosPage::_pickCat(qint64 id)
{
    state_->catId = id;
    // Refreshing before the load marks the chosen chip at once, without waiting for its items.
    refresh();
    Crash::act(state_->_loadItems(), PosState::crashTask());
}

QWidget *PosPage::buildItems()
{
    itemStack_ = new QStackedWidget;
    catalog_ = new CatalogView(QStringLiteral("pos.items"));
    connect(catalog_, &CatalogView::tapped, this, &PosPage::_tapped);
    serverSearch_ = new GhostButton(L::t(QStringLiteral("search.server")), QStringLiteral("pos.serversearch"));
    serverSearch_->setFixedHeight(42);
    connect(serverSearch_, &QAbstractButton::clicked, this, [this] { Crash::act(state_->_loadItems(true), PosState::crashTask()); });
    auto *offer = new QVBoxLayout;
    offer->setContentsMargins(24, 24, 24, 24);
    offer->addWidget(serverSearch_, 0, Qt::AlignHCenter);
    offer->addStretch(1);
    // The order of these two calls fixes the indexes refreshItems uses: 0 for the catalogue, 1 for
    // the offer to search the server.
    itemStack_->addWidget(catalog_);
    itemStack_->addWidget(bare(offer));
    // Busy is a child of the stack but not one of its pages, so it floats over the current page
    // and refreshItems has to place it.
    busy_ = new Busy(28, itemStack_);
    busy_->hide();
    return itemStack_;
}

void PosPage::refreshItems()
{
    PosState &s = *state_;
    if (catalog_->listMode() != s.listMode())
        catalog_->setListMode(s.listMode());
    // Refresh also runs for changes that leave the items alone, such as a resize, so the catalogue
    // is refilled only when the list differs from the one last shown.
    if (!shownVms_.sameAs(s.vms)) {
        shownVms_ = s.vms;
        catalog_->catalog()->setVms(s.vms);
    }
    const bool offer = s.vms.isEmpty() && s.offerServer;
    itemStack_->setCurrentIndex(offer ? 1 : 0);
    // The spinner shows only while there are no items; a reload over a filled list goes on without
    // it. A 28 wide spinner in a 600 wide stack lands at x = 286.
    const bool spinning = s.busy && s.vms.isEmpty();
    busy_->setVisible(spinning);
    if (spinning)
        busy_->move((itemStack_->width() - busy_->width()) / 2, 16);
    if (!s.scanNote.isEmpty()) {
        const bool miss = s.scanNoteMiss;
        scanNote_->setSource(s.scanNote);
        scanNote_->setStyle([miss] { return T::reg(11.5, miss ? C::danger() : C::success()); });
        // At the field's end, no wider than its words or half the field: the typed text stays readable.
        const int side = 12;
        // Left to right, a 400 wide field and words 150 wide give x = 400 - 12 - 150 = 238. Words
        // 260 wide are held to 200 and start at 188.
        const int w = std::min(scanNote_->sizeHint().width(), search_->width() / 2);
        const int x = layoutDirection() == Qt::RightToLeft ? side : search_->width() - side - w;
        scanNote_->setGeometry(x, 4, w, search_->height() - 8);
    }
    scanNote_->setVisible(!s.scanNote.isEmpty());
    search_->setText(s.searchC);
}

void PosPage::_tapped(const PosItemVmPtr &vm)
{
    if (vm)
        state_->_addToCart(vm->item(), vm->name(), vm->price());
}

QWidget *PosPage::buildBottomBar()
{
    auto *foot = new FootBar;
    startGap_ = new QWidget;
    startGap_->setFixedWidth(60);
    cartToggle_ = new SoftButton(QString(), QStringLiteral("pos.carttoggle"), SoftButton::Look{.height = 42});
    connect(cartToggle_, &QAbstractButton::clicked, this, [this] { state_->_showCart(!state_->cartShown); });
    net_ = new FitText(QString(), IcText::Look{.style = [] { return T::bold(18, C::ink()); },
                                              .direction = Qt::LeftToRight,
                                              .alignment = amountAlignment(),
                                              .maxLines = 1});
    net_->setObjectName(QStringLiteral("pos.net"));
    const bool orvane = state_->orvane;
    saveButton_ = new GreenButton(L::t(QStringLiteral("pos.save")),
                                  orvane ? QStringLiteral("pos.vpay") : QStringLiteral("pos.save"), orvane ? 52 : 44);
    // Outside orvane mode the state decides what a press does. In orvane mode the press does not
    // stop at the checkout: the cart is tested here, the checkout is prepared, and the save runs
    // with payment and print.
    connect(saveButton_, &QAbstractButton::clicked, this, [this] {
        if (!state_->orvane) {
            Crash::act(state_->_onSave(), PosState::crashTask());
            return;
        }
        if (state_->lines.isEmpty()) {
            state_->hooks.message(L::t(QStringLiteral("warn")), L::t(QStringLiteral("pos.emptyCart")));
            return;
        }
        QPointer<PosPage> alive(this);
        // The lambda captures nothing and takes what it needs as parameters: a coroutine copies
        // its parameters into its frame, while captures would die with the lambda when this
        // handler returns.
        const auto pay = [](QPointer<PosPage> page, std::shared_ptr<PosState> s) -> QCoro::Task<> {
            co_await s->_prepareCheckout();
            if (page)
                page->save(true);
        };
        Crash::act(pay(alive, state_), PosState::crashTask());
    });
    foot->content()->addWidget(startGap_);
    foot->content()->addWidget(cartToggle_);
    foot->content()->addWidget(new Caption(L::t(QStringLiteral("pos.net"))), 0, Qt::AlignVCenter);
    foot->content()->addWidget(net_, 1, Qt::AlignVCenter);
    foot->content()->addWidget(saveButton_);
    return foot;
}

void PosPage::refreshBottom(const CartTotals &totals)
{
    const PosState &s = *state_;
    const bool wide = wideNow();
    startGap_->setVisible(wide);
    cartToggle_->setVisible(!wide);
    const QString arrow = s.cartShown ? QStringLiteral(" ▾") : QStringLiteral(" ▴");
    cartToggle_->setText(glyph(Sym::cart) + u' ' + QString::number(s.lines.size()) + arrow);
    net_->setSource(Fmt::n(totals.net));
    // With a customer the sale goes on account, otherwise it is paid now, and the button says
    // which before it is pressed.
    if (s.orvane) {
        const QString label = s.customer ? QStringLiteral("🖨 ") + L::t(QStringLiteral("oh.accPrint"))
                                         : L::t(QStringLiteral("pos.payPrint"));
        saveButton_->setText(label);
    }
    // The button is only the visible half of the lock; _saveFromCheckout also turns away a second
    // save.
    saveButton_->setEnabled(!s.saving);
}
