/*
 * Takes one document from its list of designs to a picture on screen and from there to the
 * printer. _init settles which design to use, _load awaits its HTML and raises the state's gen,
 * and refresh() copies the state into the widgets, building a new DocView whenever gen has moved.
 * That view's first picture calls _shown, which marks the document ready and may start the direct
 * print. Coroutines hold their own pointer to the state and check after a wait that the page still
 * exists before touching a widget.
 */
#include "ui/pages/sales/PrintPreviewPage.h"

#include "core/Crash.h"
#include "core/L.h"
#include "data/OfflineDataMissing.h"
#include "print/DocPrinter.h"
#include "ui/Attempt.h"
#include "ui/Busy.h"
#include "ui/ErrorText.h"
#include "ui/GlassIcon.h"
#include "ui/IcText.h"
#include "ui/PageHeader.h"
#include "ui/grid_ui.h"
#include "ui/pages/sales/DocView.h"
#include "ui/pages/sales/PrintPreviewState.h"
#include "ui/pages/shell/SettingsPage.h"
#include "ui/safety_net.h"
#include "ui/widgets.h"
#include "ui_kit/Sym.h"

#include <QEvent>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Nothing and Empty are the stack positions their pages are inserted at in buildBody. A document's
// view is chosen by its pointer instead, since each load brings a new one.
enum View { Nothing, Empty, Document };

const QString printPreviewTask = QStringLiteral("print preview");

GlassIcon *headerIcon(const QString &id, char32_t icon)
{
    return new GlassIcon(QString(), id, GlassIcon::Look{.icon = icon});
}

}

PrintPreviewPage::PrintPreviewPage(PrintPreviewArgs args, QWidget *parent)
    : RorodPage(parent), state_(std::make_shared<PrintPreviewState>(std::move(args)))
{
    setObjectName(QStringLiteral("prn.page"));
    setRaw(true);
    pick_ = headerIcon(QStringLiteral("prn.pick"), Sym::document);
    printer_ = headerIcon(QStringLiteral("prn.printer"), Sym::gear);
    print_ = headerIcon(QStringLiteral("prn.print"), Sym::printer);
    connect(pick_, &QAbstractButton::clicked, this, [this] { Crash::act(_pickReport(), printPreviewTask); });
    connect(printer_, &QAbstractButton::clicked, this, [this] { Crash::act(_openSettings(), printPreviewTask); });
    connect(print_, &QAbstractButton::clicked, this, [this] { Crash::act(_print(), printPreviewTask); });
    auto *header = new PageHeader({.title = state_->title(), .back = true, .actions = {pick_, printer_, print_},
                                   .badge = true});
    connect(header, &PageHeader::backClicked, this, [this] { widgets::pop(this); });
    setHeader(header);
    // A body that failed to build leaves the pointers refresh() writes through unset, so nothing
    // is drawn or loaded then. The header is set first because refresh() writes to it too.
    if (!safety_net::buildBody(this, [this] { return buildBody(); }))
        return;
    refresh();
    // The zero timer starts loading from the event loop, once the constructor has returned. With
    // the page as its context it never fires if the page is destroyed first.
    QTimer::singleShot(0, this, [this] { Crash::act(_init(), printPreviewTask); });
}

PrintPreviewPage::~PrintPreviewPage() = default;

QWidget *PrintPreviewPage::buildBody()
{
    views_ = new QStackedWidget;
    empty_ = grid_ui::emptyNote(QString(), QStringLiteral("prn.empty"));
    auto *emptyBox = new QWidget;
    auto *column = new QVBoxLayout(emptyBox);
    column->addStretch(1);
    column->addWidget(empty_);
    column->addStretch(1);
    views_->insertWidget(Nothing, new QWidget);
    views_->insertWidget(Empty, emptyBox);
    // A child of the stack but not one of its pages, so it can float over whichever page is
    // current. No layout places it, which is why the stack's resizes are watched below.
    busy_ = new Busy(28, views_);
    busy_->hide();
    views_->installEventFilter(this);
    return views_;
}

bool PrintPreviewPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == views_ && event->type() == QEvent::Resize)
        placeBusy();
    return RorodPage::eventFilter(watched, event);
}

void PrintPreviewPage::placeBusy()
{
    // Subtracting the child's own centre turns the stack's centre into a top left corner: a 400 by
    // 300 stack and a 28 by 28 child give (199,149) minus (13,13), so (186,136). Raising it is
    // needed because a document's view added later would cover it.
    busy_->move(views_->rect().center() - busy_->rect().center());
    busy_->raise();
}

// Draws everything from the state, so it can be called after any change. An error hides the
// document but keeps its view; during a reload the error is already cleared, so the old document
// stays visible under the busy mark.
void PrintPreviewPage::refresh()
{
    const PrintPreviewState &s = *state_;
    header()->setTitle(s.title());
    header()->setSubtitle(s.subtitle());
    pick_->setEnabled(!s.noDesigns);
    print_->setEnabled(s.canPrint());
    // Must run before the page of the stack is chosen, as it may replace view_.
    showDocument();
    empty_->setSource(s.error);
    if (!s.error.isEmpty())
        views_->setCurrentIndex(Empty);
    else if (view_)
        views_->setCurrentWidget(view_);
    else
        views_->setCurrentIndex(Nothing);
    busy_->setVisible(s.busy);
    placeBusy();
}

// Each load gets a view of its own, so its first picture tells the page again.
void PrintPreviewPage::showDocument()
{
    const PrintPreviewState &s = *state_;
    if (!s.html || s.gen == viewGen_)
        return;
    if (view_)
        view_->deleteLater();
    // A view being replaced may still finish its picture; only the current one counts.
    view_ = new DocView(*s.html, [this, gen = s.gen] {
        if (gen == state_->gen)
            _shown();
    });
    views_->addWidget(view_);
    viewGen_ = s.gen;
}

// A query with a report id loads at once, as its designs came with the arguments. A query without
// one, say reportId 0, fetches nothing and ends at the "no reports" text. Any other document
// fetches its designs first and takes the state's first choice.
QCoro::Task<> PrintPreviewPage::_init()
{
    // The user may leave before the designs arrive.
    QPointer<PrintPreviewPage> alive(this);
    const std::shared_ptr<PrintPreviewState> s = state_;
    s->busy = true;
    refresh();
    if (s->isQuery() && s->rid >= 1) {
        co_await _load(s->rid);
        co_return;
    }
    std::exception_ptr failure;
    if (!s->isQuery()) {
        // A closed page only clears the session.
        const Attempt::Steps steps{.showsFailure = false, .signOutWhenClosed = true};
        const Attempt done = co_await Attempt::on(this, s->fetchDesigns(), steps);
        if (!done.shown)
            co_return;
        failure = done.failure;
    }
    if (!alive)
        co_return;
    // Zero or less means no design fits, and the load below is skipped.
    if (!failure && !s->isQuery())
        s->rid = s->firstDesign();
    if (!failure && s->rid > 0) {
        co_await _load(s->rid);
        co_return;
    }
    s->busy = false;
    if (failure) {
        bool missing = false;
        // Rethrown just to learn its type: missing offline data keeps its own wording, while other
        // failures go through failText, which words network and 404 errors for printing.
        try {
            std::rethrow_exception(failure);
        } catch (const OfflineDataMissing &) {
            missing = true;
        } catch (...) {
        }
        s->error = missing ? ErrorText::of(failure) : PrintPreviewState::failText(failure);
    } else {
        s->error = L::t(QStringLiteral("prn.noReports"));
        // Disables the design button and makes _pickReport return at once.
        s->noDesigns = true;
    }
    refresh();
}

QCoro::Task<> PrintPreviewPage::_load(qint64 rid)
{
    // The user may leave, or pick another design, before this one arrives.
    const std::shared_ptr<PrintPreviewState> s = state_;
    // Each load takes a number. If load 1 is still running when the user picks another design,
    // that one takes 2, and the late answer to 1 is dropped without clearing busy, which by then
    // belongs to load 2.
    const int mine = s->beginLoad(rid);
    refresh();
    // A closed page only clears the session.
    const Attempt::Steps steps{.showsFailure = false, .signOutWhenClosed = true};
    const Attempted<std::optional<QString>> done = co_await Attempt::on(this, s->htmlOf(rid), steps);
    if (!done.shown || !s->isNewest(mine))
        co_return;
    const std::optional<QString> &html = done.value;
    s->busy = false;
    if (done.failure)
        s->error = PrintPreviewState::failText(done.failure);
    else if (!html)
        s->error = L::t(QStringLiteral("prn.noReports"));
    else {
        s->html = *html;
        // The new HTML is drawn only because gen changes; showDocument skips a gen it has already
        // shown. A failed load leaves the old html in place, but ready stays false, so _print
        // refuses it.
        ++s->gen;
    }
    refresh();
}

QCoro::Task<> PrintPreviewPage::_print()
{
    // The user may leave while the printer works or a dialog is up.
    QPointer<PrintPreviewPage> alive(this);
    const std::shared_ptr<PrintPreviewState> s = state_;
    // The direct print may come due while the user's own print runs: one copy only.
    if (!s->html || !s->ready || s->busy)
        co_return;
    // Set before the first wait, so a second call meanwhile returns at the check above.
    s->busy = true;
    refresh();
    const Attempted<PrintOutcome> printed = co_await Attempt::of(DocPrinter::print());
    std::exception_ptr failure = printed.failure;
    const PrintOutcome &outcome = printed.value;
    if (!alive)
        co_return;
    s->busy = false;
    refresh();
    const QString errorTitle = L::t(QStringLiteral("error"));
    if (failure) {
        Crash::log(failure, QStringLiteral("PrintPreview.Print"));
        const QString body = PrintPreviewState::printFailText(failure);
        co_await widgets::showMessage(this, errorTitle, body);
        co_return;
    }
    if (outcome.ok()) {
        if (s->args.popAfterPrint)
            widgets::pop(this, true);
        co_return;
    }
    // The job may still come out: printing again, the dialog included, would give two copies.
    if (outcome.kind == PrintOutcome::Kind::MayHavePrinted) {
        const QString title = L::t(QStringLiteral("prn.title"));
        co_await widgets::showMessage(this, title, outcome.notice);
        co_return;
    }
    const QString yes = L::t(QStringLiteral("prn.sysDialog"));
    const QString no = L::t(QStringLiteral("cancel"));
    // What is left here is a failure that printed nothing for certain or unknown to the user, so
    // its text is shown as a question that offers the system dialog.
    const bool useDialog = co_await widgets::ask(this, errorTitle, outcome.failure, yes, no);
    if (!useDialog || !alive)
        co_return;
    // Busy was cleared while the question was open, so it is set again to hold off another print
    // during the dialog.
    s->busy = true;
    refresh();
    const Attempt dialogued = co_await Attempt::of(DocPrinter::dialog());
    failure = dialogued.failure;
    if (!alive)
        co_return;
    s->busy = false;
    refresh();
    if (failure) {
        Crash::log(failure, QStringLiteral("PrintPreview.Dialog"));
        const QString body = PrintPreviewState::printFailText(failure);
        co_await widgets::showMessage(this, errorTitle, body);
    }
}

QCoro::Task<> PrintPreviewPage::_pickReport()
{
    // The user may leave while the list is open.
    QPointer<PrintPreviewPage> alive(this);
    const std::shared_ptr<PrintPreviewState> s = state_;
    // A copy taken before the wait, in the same order as the labels below, so a label's position
    // still finds its design afterwards.
    const QList<PrintReportItem> designs = s->designs();
    if (s->noDesigns || designs.isEmpty())
        co_return;
    QStringList options;
    for (const PrintReportItem &design : designs)
        options.append(s->star(design) + design.name());
    const QString heading = L::t(QStringLiteral("prn.pickReport"));
    const std::optional<QString> chosen = co_await widgets::chooseOne(this, heading, options);
    if (!alive || !chosen)
        co_return;
    // Two designs of the same label both choose the first of them.
    const qsizetype at = options.indexOf(*chosen);
    // Choosing the design already shown loads nothing.
    if (at < 0 || designs[at].rid() == s->rid)
        co_return;
    co_await _load(designs[at].rid());
}

QCoro::Task<> PrintPreviewPage::_openSettings()
{
    const QVariant closed = co_await widgets::push(this, new SettingsPage);
    Q_UNUSED(closed)
}

void PrintPreviewPage::_shown()
{
    PrintPreviewState &s = *state_;
    s.ready = true;
    refresh();
    if (!s.direct() || s.directDone)
        return;
    // Set when the print is scheduled, so the page prints by itself once at most: picking another
    // design later only shows it.
    s.directDone = true;
    // If the user's own print or a new load is running when the delay ends, _print returns at its
    // check and the direct print is dropped, not postponed.
    QTimer::singleShot(directDelayMs, this, [this] { Crash::act(_print(), printPreviewTask); });
}
