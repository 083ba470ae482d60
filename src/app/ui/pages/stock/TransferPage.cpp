/*
 * Runs the screen of one transfer, for sending, receiving or viewing, over a TransferPageState
 * that its coroutines share. Handlers change the state and then call refresh, which copies it to
 * the header, the panels, the lines and the foot bar; refreshLayout decides from mode, width and
 * showDoc which panels stand where. Loading and saving start the state's task, refresh while it is
 * under way, and give Attempt a settle step that refreshes again. Notices and most failures are
 * handled after that, and some of them close the page.
 */
#include "ui/pages/stock/TransferPage.h"

#include "core/Crash.h"
#include "core/Fmt.h"
#include "core/L.h"
#include "scan/ScanTargets.h"
#include "ui/Attempt.h"
#include "ui/Busy.h"
#include "ui/GlassButton.h"
#include "ui/GreenButton.h"
#include "ui/GhostButton.h"
#include "ui/FootBar.h"
#include "ui/IcText.h"
#include "ui/PageHeader.h"
#include "ui/PageStack.h"
#include "ui/grid_ui.h"
#include "ui/pages/stock/StockNav.h"
#include "ui/pages/stock/TrnLineRow.h"
#include "ui/safety_net.h"
#include "ui/widgets.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString transferTask = QStringLiteral("transfer");

using stock_nav::Failure;
using stock_nav::kindOf;

}

TransferPage::TransferPage(qint64 docId, std::optional<qint64> prop, QString bookName, QWidget *parent)
    : RorodPage(parent), state_(std::make_shared<TransferPageState>(docId, prop, std::move(bookName)))
{
    setObjectName(QStringLiteral("trn.page"));
    // Runs before the header is made, because the header takes its title and subtitle from the
    // state.
    state_->init();
    recvAll_ = new GlassButton(L::t("trn.recvAll"), QStringLiteral("trn.recvall"));
    connect(recvAll_, &QAbstractButton::clicked, this, &TransferPage::_receiveAll);
    header_ = new PageHeader(
        {.title = state_->title, .subtitle = state_->subtitle, .back = true, .actions = {recvAll_}, .badge = true});
    connect(header_, &PageHeader::backClicked, this, [this] { Crash::act(_back(), transferTask); });
    setHeader(header_);
    setRaw(true);
    built_ = safety_net::buildBody(this, [this] { return buildBody(); });
    // built_ stays false in this case, which also keeps resizeEvent and eventFilter away from
    // panels that may not exist.
    if (!built_)
        return;
    setFoot(_bottomBar());
    ScanTargets::attach(this);
    refresh();
    QTimer::singleShot(0, this, [this] { Crash::act(_load(), transferTask); });
}

// Runs also for a page that was never attached because its body failed to build, so detach has to
// accept such a page.
TransferPage::~TransferPage() { ScanTargets::detach(this); }

// Catalogue and document stand side by side only while sending on a wide page.
bool TransferPage::_split() const { return state_->mode == TransferMode::Send && _wideNow(); }

bool TransferPage::_wideNow() const { return width() >= RorodPage::wideFrom; }

void TransferPage::resizeEvent(QResizeEvent *event)
{
    RorodPage::resizeEvent(event);
    // The width decides between one panel and two, so each resize lays them out again.
    if (built_)
        refreshLayout();
}

QWidget *TransferPage::buildBody()
{
    body_ = new QWidget;
    sides_ = new QHBoxLayout(body_);
    sides_->setContentsMargins(0, 0, 0, 0);
    sides_->setSpacing(0);
    catalogue_ = buildCatalogue();
    // _docPanel must return a QScrollArea: for anything else the cast gives null, and
    // refreshLayout uses doc_ without a test.
    doc_ = qobject_cast<QScrollArea *>(_docPanel());
    // refreshLayout sets the stretches by position: 0 and 3 are the outer spaces, 1 the catalogue,
    // 2 the document. Adding or moving an item here means changing the numbers there.
    sides_->addStretch(0);
    sides_->addWidget(catalogue_);
    sides_->addWidget(doc_);
    sides_->addStretch(0);
    // A child of the body but not in its layout, so placeBusy has to position it by hand.
    busy_ = new Busy(28, body_);
    body_->installEventFilter(this);
    return body_;
}

void TransferPage::refreshLayout()
{
    const TransferPageState &s = *state_;
    // An existing transfer shows neither panel until its header has been read.
    const bool opened = s.isNew() || s.header;
    const bool send = s.mode == TransferMode::Send;
    const bool split = _split();
    // While sending, a wide page shows both panels and a narrow one shows the one picked by
    // showDoc; in the other modes only the document shows.
    const bool showCatalogue = opened && send && (split || !s.showDoc);
    const bool showDoc = opened && (!send || split || s.showDoc);
    catalogue_->setVisible(showCatalogue);
    doc_->setVisible(showDoc);
    backItems_->setVisible(send && !split);
    const bool centred = !send && _wideNow();
    int panel = QWIDGETSIZE_MAX;
    if (split)
        panel = std::clamp(int(width() * panelShare), panelMin, panelMax);
    else if (centred)
        panel = RorodPage::wideBody;
    // Equal minimum and maximum fix the panel's width. QWIDGETSIZE_MAX stands for no limit, which
    // as a minimum has to be 0.
    doc_->setMinimumWidth(panel == QWIDGETSIZE_MAX ? 0 : panel);
    doc_->setMaximumWidth(panel);
    // When centred, the outer spaces share the rest around the fixed document; the catalogue is
    // hidden then, so its stretch counts for nothing. When split, the document keeps its width and
    // the catalogue takes the rest.
    sides_->setStretch(0, centred ? 1 : 0);
    sides_->setStretch(1, 1);
    sides_->setStretch(2, split || centred ? 0 : 1);
    sides_->setStretch(3, centred ? 1 : 0);
    busy_->setVisible(s.busy);
    placeBusy();
}

// The busy circle lies over the body, at the top centre.
void TransferPage::placeBusy()
{
    // A circle 28 wide in a body 400 wide stands at x = 186.
    busy_->move((body_->width() - busy_->width()) / 2, 20);
    busy_->raise();
}

bool TransferPage::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed and still goes on to the body.
    if (built_ && watched == body_ && event->type() == QEvent::Resize)
        placeBusy();
    return RorodPage::eventFilter(watched, event);
}

void TransferPage::refresh()
{
    const TransferPageState &s = *state_;
    header_->setTitle(s.title);
    header_->setSubtitle(s.subtitle);
    recvAll_->setVisible(s.mode == TransferMode::Receive);
    refreshLayout();
    refreshHeaderCard();
    refreshLines();
    refreshFoot();
    refreshCats();
    refreshCatalogue();
}

QWidget *TransferPage::_bottomBar()
{
    auto *foot = new FootBar;
    docToggle_ = new GhostButton(QString(), QStringLiteral("trn.doctoggle"));
    docToggle_->setFixedHeight(40);
    connect(docToggle_, &QAbstractButton::clicked, this, [this] {
        // Flips which panel a narrow sending page shows; refresh then also renews the button's own
        // text.
        state_->showDoc = !state_->showDoc;
        refresh();
    });
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    footCount_ = grid_ui::footCount(QString(), QStringLiteral("trn.footcount"));
    footTotal_ = grid_ui::footTotal(QString(), QStringLiteral("trn.foottotal"));
    texts->addWidget(footCount_);
    texts->addWidget(footTotal_);
    save_ = new GreenButton(L::t("trn.save"), QStringLiteral("trn.save"), 42);
    connect(save_, &QAbstractButton::clicked, this, [this] { Crash::act(_save(), transferTask); });
    foot->content()->addWidget(docToggle_);
    foot->content()->addLayout(texts, 1);
    foot->content()->addWidget(save_);
    return foot;
}

void TransferPage::refreshFoot()
{
    const TransferPageState &s = *state_;
    const bool send = s.mode == TransferMode::Send;
    docToggle_->setVisible(send && !_split());
    const QString toggle = s.showDoc ? L::t("trn.showItems") : L::f("trn.showDoc", {int(s.lines.size())});
    // The new text can need another width, so the layout is told; an unchanged text skips that
    // work.
    if (docToggle_->text() != toggle) {
        docToggle_->setText(toggle);
        docToggle_->updateGeometry();
    }
    footCount_->setSource(L::f("trn.count", {int(s.lines.size())}) + QStringLiteral("   ") +
                          L::f("trn.deliveredTot", {Fmt::n(s._deliveredTotal())}));
    footTotal_->setSource(L::f("trn.total", {Fmt::n(s._total())}));
    save_->setVisible(s.mode != TransferMode::View);
    // Greyed while a save runs; _save tests the same flag itself.
    save_->setEnabled(!s.saving);
}

QCoro::Task<> TransferPage::_load()
{
    QPointer<TransferPage> alive(this);
    const std::shared_ptr<TransferPageState> s = state_;
    QCoro::Task<std::optional<TransferNotice>> loading = s->load();
    refresh();
    Attempt::Steps steps;
    // Runs after success and failure alike, so the widgets follow whatever state the load has
    // left.
    steps.settle = [this](const Attempt &) {
        showPickerOptions();
        refresh();
    };
    // Failures are told below instead, because the title and what happens to the page depend on
    // their kind.
    steps.showsFailure = false;
    // The screen may have been closed while the transfer was read.
    const Attempted<std::optional<TransferNotice>> loaded = co_await Attempt::on(this, std::move(loading), steps);
    if (!loaded.shown)
        co_return;
    const std::exception_ptr failure = loaded.failure;
    if (failure) {
        const Failure kind = kindOf(failure);
        // A missing transfer and a server without the service leave nothing to show, so the page
        // closes after the message. Other failures are told and the page stays open.
        if (kind == Failure::Missing) {
            co_await Attempt::tell(this, loaded, L::t("warn"));
            if (alive)
                _pop();
        } else if (kind == Failure::OldServer) {
            const QString text = L::f("svc.serverOld", {L::t("trn.title")});
            co_await widgets::showMessage(this, L::t("warn"), text);
            if (alive)
                _pop();
        } else {
            co_await Attempt::tell(this, loaded);
        }
        co_return;
    }
    // A notice ends the load here: the units and the items are not fetched after it.
    if (loaded.value) {
        co_await showNotice(*loaded.value);
        co_return;
    }
    // Only sending uses the catalogue, so the other modes are finished at this point.
    if (s->mode != TransferMode::Send)
        co_return;
    startUnitLoads();
    co_await _loadItems();
}

// The notice is taken by value, so the coroutine holds its own copy while the message is open.
QCoro::Task<> TransferPage::showNotice(TransferNotice notice)
{
    QPointer<TransferPage> alive(this);
    co_await widgets::showMessage(this, L::t(notice.title), notice.text);
    if (alive && notice.close)
        _pop();
}


void TransferPage::_pop() { widgets::pop(this); }

// Leaving a transfer being composed throws its lines away: asked first.
QCoro::Task<> TransferPage::_back()
{
    // Read only before the wait below; afterwards the page, and with it its hold on the state, may
    // be gone.
    const TransferPageState &s = *state_;
    if (s.mode != TransferMode::Send || !s.isNew() || s.lines.isEmpty()) {
        _pop();
        co_return;
    }
    // A second press of back while the question is open is ignored, so it is not asked twice.
    if (askingLeave_)
        co_return;
    QPointer<TransferPage> alive(this);
    askingLeave_ = true;
    const bool yes = co_await widgets::ask(this, L::t("warn"), L::t("trn.dropLines"), L::t("yes"), L::t("no"));
    if (!alive)
        co_return;
    // Reset only after the test above, since the flag is a member of the page; a no thus lets back
    // ask again.
    askingLeave_ = false;
    if (yes)
        _pop();
}

QCoro::Task<> TransferPage::_save()
{
    const std::shared_ptr<TransferPageState> s = state_;
    // A second tap during a save does nothing, so the transfer is not sent twice from this page.
    if (s->saving)
        co_return;
    QCoro::Task<std::optional<TransferNotice>> saving = s->_save();
    refresh();
    Attempt::Steps steps;
    steps.settle = [this](const Attempt &) { refresh(); };
    // The screen may have been closed while the transfer was sent.
    const Attempted<std::optional<TransferNotice>> saved = co_await Attempt::on(this, std::move(saving), steps);
    // A notice is shown only for a save that went through, and it may close the page.
    if (saved.ok() && saved.value)
        co_await showNotice(*saved.value);
}

void TransferPage::_receiveAll()
{
    state_->_receiveAll();
    // The rows keep their own delivered text, so it is written again from the state. Both sizes
    // bound the loop because there may be fewer rows than lines, or the reverse.
    for (int i = 0; i < rows_.size() && i < state_->lines.size(); ++i)
        rows_[i]->setDeliveredText(Fmt::upTo(state_->lines[i].delivered));
    refresh();
}

QCoro::Task<> TransferPage::onHardwareScan(QString code)
{
    // A page lying under another one in the stack, or hidden, ignores the scan, so a code reaches
    // only the screen in use.
    if (!isVisible() || !PageStack::isCurrent(this))
        co_return;
    co_await handleScannedCode(code);
}
