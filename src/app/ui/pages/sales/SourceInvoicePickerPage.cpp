#include "ui/pages/sales/SourceInvoicePickerPage.h"

#include "core/Fmt.h"
#include "core/L.h"
#include "data/Data.h"
#include "ui/BoxRorod.h"
#include "ui/GlassButton.h"
#include "ui/IcText.h"
#include "ui/ListLayout.h"
#include "ui/PageHeader.h"
#include "ui/widgets.h"
#include "ui_kit/C.h"
#include "ui_kit/CoatCard.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QString textOf(const std::optional<QString> &value) { return value.value_or(QString()); }

}

SourceInvoicePickerPage::SourceInvoicePickerPage(QList<SourceInvoiceRow> rows, QWidget *parent)
    : RorodPage(parent), rows_(std::move(rows))
{
    setObjectName(QStringLiteral("src.page"));
    auto *close = new GlassButton(L::t(QStringLiteral("close")), QStringLiteral("src.close"), GlassButton::Look{.flat = true});
    connect(close, &QAbstractButton::clicked, this, [this] { widgets::pop(this); });
    setHeader(new PageHeader({.title = L::t(QStringLiteral("pos.retPickTitle")), .leading = close, .badge = true}));

    search_ = new BoxRorod(QStringLiteral("src.search"),
                           BoxRorod::Look{.hint = L::t(QStringLiteral("pick.search")), .icon = Sym::search, .height = 44});
    connect(search_, &BoxRorod::edited, this, [this] { refresh(); });
    none_ = new IcText(L::t(QStringLiteral("pick.none")),
                       IcText::Look{.style = [] { return T::reg(13, C::muted()); }, .centred = true});
    none_->setObjectName(QStringLiteral("src.none"));

    auto *holder = new QWidget;
    QScrollArea *scroll = list_layout::scrollColumn(QStringLiteral("src.list"), holder);
    list_ = new QVBoxLayout(holder);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(8);
    list_->addWidget(none_);
    list_->addStretch(1);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);
    column->addWidget(search_);
    column->addWidget(scroll, 1);
    setBody(body);
    refresh();
}

QCoro::Task<std::optional<SourceInvoiceRow>> SourceInvoicePickerPage::pick(QPointer<QWidget> context,
                                                                           QList<SourceInvoiceRow> rows)
{
    auto *page = new SourceInvoicePickerPage(rows);
    const QVariant closedWith = co_await widgets::push(context, page);
    std::optional<SourceInvoiceRow> chosen;
    if (closedWith.isValid())
        for (const SourceInvoiceRow &row : std::as_const(rows))
            if (row.iid() == closedWith.toLongLong()) {
                chosen = row;
                break;
            }
    co_return chosen;
}

QList<SourceInvoiceRow> SourceInvoicePickerPage::matching(const QList<SourceInvoiceRow> &rows, const QString &search)
{
    QList<SourceInvoiceRow> kept;
    for (const SourceInvoiceRow &row : rows) {
        if (kept.size() == shownRows)
            break;
        if (Data::tokenHas(search, {textOf(row.iNum()), textOf(row.iDate()), textOf(row.csName())}))
            kept.append(row);
    }
    return kept;
}

void SourceInvoicePickerPage::refresh()
{
    for (QWidget *row : std::as_const(shown_)) {
        row->hide();
        row->deleteLater();
    }
    shown_.clear();
    for (const SourceInvoiceRow &row : matching(rows_, search_->text())) {
        QWidget *shown = rowOf(row);
        list_->insertWidget(int(shown_.size()), shown);
        shown_ << shown;
    }
    none_->setVisible(shown_.isEmpty());
}

QWidget *SourceInvoicePickerPage::rowOf(const SourceInvoiceRow &row)
{
    auto *card = new CoatCard(CoatCard::Look{.id = QStringLiteral("src.row.") + QString::number(row.iid()),
                                             .padding = {12, 10, 12, 10},
                                             .tappable = true,
                                             .radius = 14});
    auto *first = new IcText(QStringLiteral("#") + textOf(row.iNum()) + QStringLiteral(" — ") + L::ltr(textOf(row.iDate())),
                             IcText::Look{.style = [] { return T::bold(13.5, C::ink()); }, .maxLines = 1});
    auto *second = new IcText(textOf(row.csName()), IcText::Look{.style = [] { return T::reg(12, C::muted()); },
                                                                 .maxLines = 1,
                                                                 .ellipsis = true});
    auto *total = new IcText(Fmt::n(row.total()), IcText::Look{.style = [] { return T::bold(13.5, C::accent()); },
                                                               .direction = Qt::LeftToRight,
                                                               .maxLines = 1});
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(first);
    texts->addWidget(second);
    auto *line = new QHBoxLayout;
    line->addLayout(texts, 1);
    line->addWidget(total);
    card->content()->addLayout(line);
    const qint64 iid = row.iid();
    connect(card, &CoatCard::tapped, this, [this, iid] { widgets::pop(this, QVariant::fromValue(iid)); });
    return card;
}
