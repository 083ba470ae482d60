/*
 * Shows the log of network exchanges as a summary over a list, with buttons that copy the report,
 * clear the log and close the page. refresh is the one path from the log to the screen: it takes a
 * snapshot, sets the summary and hands the rows made by NetLogState to the model. It writes to the
 * copy button, the summary and the model, so makeHeader and buildBody must both have run before
 * it.
 */
#include "ui/pages/shell/NetLogPage.h"

#include "core/L.h"
#include "net/NetLog.h"
#include "ui/GlassButton.h"
#include "ui/GlassIcon.h"
#include "ui/PageHeader.h"
#include "ui/pages/shell/NetLogDelegate.h"
#include "ui/pages/shell/NetLogModel.h"
#include "ui/safety_net.h"
#include "ui/widgets.h"
#include "ui_kit/C.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"
#include "ui_kit/TextBlock.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QListView>
#include <QVBoxLayout>

namespace {

QListView *logList(NetLogModel *rows)
{
    auto *list = new QListView;
    list->setObjectName(QStringLiteral("net.list"));
    list->setModel(rows);
    // setItemDelegate takes no ownership; the delegate is freed with the list because the list is
    // its parent.
    list->setItemDelegate(new NetLogDelegate(list));
    list->setLayoutDirection(Qt::LeftToRight);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    // Row heights depend on how the text wraps at the viewport's width, so a resize has to lay the
    // rows out again.
    list->setResizeMode(QListView::Adjust);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setAutoFillBackground(false);
    list->viewport()->setAutoFillBackground(false);
    // The delegate asks for its colours at each paint, so repainting the viewport is enough here.
    QelTheme::follow(list, [list] { list->viewport()->update(); });
    return list;
}

}

NetLogPage::NetLogPage(QWidget *parent) : RorodPage(parent)
{
    setObjectName(QStringLiteral("net.page"));
    makeHeader();
    // On a false result the page goes without the language connection and the first refresh, which
    // rely on the widgets made in buildBody.
    if (!safety_net::buildBody(this, [this] { return buildBody(); }, {QStringLiteral("net.close")}))
        return;
    connect(L::changed(), &LangNotifier::changed, this, [this] {
        makeHeader();
        refresh();
    });
    refresh();
}

QWidget *NetLogPage::buildBody()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(8);
    summary_ = new TextBlock(QString(), [] { return T::semi(C::ink(), 13); });
    summary_->setObjectName(QStringLiteral("net.summary"));
    summary_->setContentsMargins(12, 0, 12, 0);
    column->addWidget(summary_);
    rows_ = new NetLogModel(this);
    list_ = logList(rows_);
    column->addWidget(list_, 1);
    return body;
}

void NetLogPage::makeHeader()
{
    // Each header gets a new copy button, so copyButton_ is set again here. The language handler
    // therefore remakes the header before it calls refresh.
    copyButton_ = new GlassButton(copyLabel(), QStringLiteral("net.copy"));
    connect(copyButton_, &QAbstractButton::clicked, this, &NetLogPage::copy);
    auto *clearButton = new GlassButton(L::t("net.clear"), QStringLiteral("net.clear"));
    connect(clearButton, &QAbstractButton::clicked, this, &NetLogPage::clear);
    auto *closeButton = new GlassIcon(L::t("close"), QStringLiteral("net.close"), GlassIcon::Look{.icon = Sym::close});
    connect(closeButton, &QAbstractButton::clicked, this, [this] { widgets::pop(this); });
    setHeader(new PageHeader({.title = L::t("net.title"), .actions = {copyButton_, clearButton, closeButton}, .badge = true}));
}

// The label follows state_.copied, so copy only has to set the flag and refresh; the header stays.
QString NetLogPage::copyLabel() const { return L::t(state_.copied ? "net.copied" : "net.copy"); }

// Each drawing reads the log afresh.
void NetLogPage::refresh()
{
    copyButton_->setText(copyLabel());
    // One snapshot feeds both the summary and the rows, so the two agree even if the log grows
    // meanwhile.
    const QList<NetLogEntry> entries = NetLog::snapshot();
    summary_->setText(NetLog::summary(entries));
    // Without entries the summary is a sentence of the user's language, not figures.
    const bool figures = !entries.isEmpty();
    summary_->setTextDirection(figures ? Qt::LeftToRight : L::dir());
    // AlignAbsolute pins the figures to the left edge in a right-to-left language too, while the
    // sentence starts at the language's own side.
    summary_->setAlignment(figures ? Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignTop : Qt::AlignLeading | Qt::AlignTop);
    rows_->setRows(NetLogState::rows(entries));
}

void NetLogPage::copy()
{
    QGuiApplication::clipboard()->setText(NetLog::exportText());
    state_.copied = true;
    refresh();
}

void NetLogPage::clear()
{
    NetLog::clear();
    refresh();
}
