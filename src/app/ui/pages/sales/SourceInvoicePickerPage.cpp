/*
 * Lets the user choose one invoice from a list the caller already holds. pick() pushes the page
 * and waits; the page filters its list on each edit and closes with the iid of the tapped card,
 * which pick() turns back into the full row. The search, the list and the "none" text are built in
 * buildBody(), and refresh() then shows either the list or the text.
 */
#include "ui/pages/sales/SourceInvoicePickerPage.h"

#include "core/L.h"
#include "ui/BoxRorod.h"
#include "ui/GlassButton.h"
#include "ui/IcText.h"
#include "ui/PageHeader.h"
#include "ui/pages/sales/SourceInvoiceModel.h"
#include "ui/pages/sales/SourceInvoiceView.h"
#include "ui/safety_net.h"
#include "ui/widgets.h"
#include "ui_kit/C.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"

#include <QVBoxLayout>

SourceInvoicePickerPage::SourceInvoicePickerPage(QList<SourceInvoiceRow> rows, QWidget *parent) : RorodPage(parent)
{
    setObjectName(QStringLiteral("src.page"));
    auto *close = new GlassButton(L::t(QStringLiteral("close")), QStringLiteral("src.close"), GlassButton::Look{.flat = true});
    connect(close, &QAbstractButton::clicked, this, [this] { widgets::pop(this); });
    setHeader(new PageHeader({.title = L::t(QStringLiteral("pos.retPickTitle")), .leading = close, .badge = true}));
    // refresh() reads list_ and none_, which only buildBody() sets, so it must not run when the
    // body failed.
    if (!safety_net::buildBody(this, [this, &rows] { return buildBody(rows); }))
        return;
    refresh();
}

QWidget *SourceInvoicePickerPage::buildBody(const QList<SourceInvoiceRow> &rows)
{
    search_ = new BoxRorod(QStringLiteral("src.search"),
                           BoxRorod::Look{.hint = L::t(QStringLiteral("pick.search")), .icon = Sym::search, .height = 44});
    // list_ is created further down; the handler reads the member only when an edit arrives, so it
    // must be set before the body is in use.
    connect(search_, &BoxRorod::edited, this, [this](const QString &text) {
        list_->invoices()->setSearch(text);
        refresh();
    });
    none_ = new IcText(L::t(QStringLiteral("pick.none")),
                       IcText::Look{.style = [] { return T::reg(13, C::muted()); }, .centred = true});
    none_->setObjectName(QStringLiteral("src.none"));
    list_ = new SourceInvoiceView;
    list_->invoices()->setInvoices(rows);
    connect(list_, &SourceInvoiceView::picked, this, [this](qint64 iid) { widgets::pop(this, QVariant::fromValue(iid)); });

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    column->addWidget(search_);
    column->addWidget(none_);
    column->addWidget(list_, 1);
    // While the list is visible its stretch of 1 takes the spare height. Once it is hidden this
    // spacer takes it instead and keeps the search field at the top.
    column->addStretch(0);
    return body;
}

QCoro::Task<std::optional<SourceInvoiceRow>> SourceInvoicePickerPage::pick(QPointer<QWidget> context,
                                                                           QList<SourceInvoiceRow> rows)
{
    auto *page = new SourceInvoicePickerPage(rows);
    // rows is a by-value parameter, so it lives in the coroutine and can still be searched after
    // the page is gone.
    const QVariant closedWith = co_await widgets::push(context, page);
    std::optional<SourceInvoiceRow> chosen;
    // An invalid value means the page was left without a choice, and chosen stays empty.
    if (closedWith.isValid())
        for (const SourceInvoiceRow &row : std::as_const(rows))
            if (row.iid() == closedWith.toLongLong()) {
                chosen = row;
                break;
            }
    co_return chosen;
}

void SourceInvoicePickerPage::refresh()
{
    const bool empty = list_->invoices()->rowCount() == 0;
    none_->setVisible(empty);
    list_->setVisible(!empty);
}
