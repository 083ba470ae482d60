/*
 * Shows the synchronisation report and offers to copy or clear it. The constructor builds header
 * and body, draws the busy state and starts load; load stores the report in text_, and refresh
 * carries text_ and busy_ to the widgets. Copy takes text_ rather than the view's content, and
 * clear ends in another load. The three coroutines hold a QPointer to the page, because it can be
 * destroyed while they are suspended.
 */
#include "ui/pages/shell/SyncLogPage.h"

#include "core/Crash.h"
#include "core/L.h"
#include "sync/SyncTrace.h"
#include "ui/Busy.h"
#include "ui/GhostButton.h"
#include "ui/GlassButton.h"
#include "ui/PageHeader.h"
#include "ui/safety_net.h"
#include "ui/widgets.h"
#include "ui_kit/C.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/T.h"
#include "ui_kit/WidgetLook.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextOption>
#include <QVBoxLayout>

namespace {

const QString syncLogPageLabel = QStringLiteral("SyncLog");

// The report is Arabic whatever the interface language.
QPlainTextEdit *reportView()
{
    auto *view = new QPlainTextEdit;
    view->setObjectName(QStringLiteral("synclog.text"));
    view->setReadOnly(true);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view->setFrameShape(QFrame::NoFrame);
    view->setLayoutDirection(Qt::RightToLeft);
    QTextOption option = view->document()->defaultTextOption();
    option.setTextDirection(Qt::RightToLeft);
    // AlignAbsolute keeps right meaning right: without it Qt mirrors AlignRight to the left edge
    // in a right-to-left layout.
    option.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    view->document()->setDefaultTextOption(option);
    // Run once now and handed to QelTheme::follow as well, so font and palette are derived in one
    // place.
    const auto restyle = [view] {
        view->setFont(T::reg(12).font);
        view->setPalette(WidgetLook::surface(view->palette()));
    };
    restyle();
    QelTheme::follow(view, restyle);
    return view;
}

}

SyncLogPage::SyncLogPage(QWidget *parent) : RorodPage(parent)
{
    setObjectName(QStringLiteral("synclog.page"));
    makeHeader();
    // Without a finished body spinner_ and view_ may still be null, and refresh dereferences both,
    // so nothing after this point may run.
    if (!safety_net::buildBody(this, [this] { return buildBody(); }))
        return;
    connect(L::changed(), &LangNotifier::changed, this, &SyncLogPage::makeHeader);
    refresh();
    Crash::act(load(), syncLogPageLabel);
}

QWidget *SyncLogPage::buildBody()
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("synclog.list"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    spinner_ = new Busy(28);
    column->addWidget(spinner_, 0, Qt::AlignHCenter);
    view_ = reportView();
    column->addWidget(view_, 1);
    auto *clearButton = new GhostButton(L::t("synclog.clear"), QStringLiteral("synclog.clear"),
                                        GhostButton::Look{.color = &C::danger});
    connect(clearButton, &QAbstractButton::clicked, this, [this] { Crash::act(clear(), syncLogPageLabel); });
    column->addWidget(clearButton, 0, Qt::AlignLeading);
    return body;
}

void SyncLogPage::makeHeader()
{
    // Runs again on a language change, since the header's labels are fixed when it is built; every
    // run makes a new button and a new header.
    auto *copyButton = new GlassButton(L::t("net.copy"), QStringLiteral("synclog.copy"));
    connect(copyButton, &QAbstractButton::clicked, this, [this] { Crash::act(copy(), syncLogPageLabel); });
    auto *header = new PageHeader(
        {.title = L::t("synclog.title"), .back = true, .backLabel = L::t("back"), .actions = {copyButton}, .badge = true});
    connect(header, &PageHeader::backClicked, this, [this] { widgets::pop(this); });
    setHeader(header);
}

void SyncLogPage::refresh()
{
    spinner_->setVisible(busy_);
    // setPlainText drops the selection and the scroll position, so an unchanged text is left
    // alone.
    if (view_->toPlainText() != text_)
        view_->setPlainText(text_);
}

QCoro::Task<> SyncLogPage::load()
{
    // The user may leave while the report is read.
    QPointer<SyncLogPage> self(this);
    busy_ = true;
    refresh();
    QString report;
    try {
        report = co_await SyncTrace::exportText();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        Crash::log(error, QStringLiteral("SyncLog.Load"));
        // A failed read ends up as the report itself: its description is shown in the view and is
        // what copy would take.
        report = Crash::describe(error);
    }
    // No member may be touched before this check, as the await above may have outlived the page.
    if (!self)
        co_return;
    text_ = report;
    busy_ = false;
    refresh();
}

QCoro::Task<> SyncLogPage::copy()
{
    QPointer<SyncLogPage> self(this);
    try {
        QGuiApplication::clipboard()->setText(text_);
    } catch (...) {
        Crash::log(std::current_exception(), QStringLiteral("SyncLog.Copy"));
        // Ends here so that the "copied" message is not shown for a copy that failed.
        co_return;
    }
    co_await widgets::showMessage(self.data(), L::t("done"), L::t("net.copied"));
}

QCoro::Task<> SyncLogPage::clear()
{
    QPointer<SyncLogPage> self(this);
    const bool yes = co_await widgets::ask(self.data(), L::t("synclog.clear"), L::t("synclog.clearAsk"));
    if (!yes)
        co_return;
    SyncTrace::clear();
    // The log is cleared on a yes even when the page has gone; only the reload needs the page.
    if (self)
        co_await load();
}
