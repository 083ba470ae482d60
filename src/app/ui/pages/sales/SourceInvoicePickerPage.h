#pragma once

#include "net/SourceInvoiceRow.h"
#include "ui/RorodPage.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <optional>

class BoxRorod;
class IcText;
class QVBoxLayout;

// The sales invoices a return may be based on, fetched by the caller: searched
// by number, date and customer as the user types, the first 80 matches shown.
// It closes with the tapped invoice, or with nothing.
class SourceInvoicePickerPage : public RorodPage {
    Q_OBJECT
public:
    static constexpr int shownRows = 80;

    explicit SourceInvoicePickerPage(QList<SourceInvoiceRow> rows, QWidget *parent = nullptr);

    // Opens the picker over the context; the tapped invoice, or nothing when it was closed.
    static QCoro::Task<std::optional<SourceInvoiceRow>> pick(QPointer<QWidget> context, QList<SourceInvoiceRow> rows);
    // The rows the search text keeps, in their order, at most the first 80.
    static QList<SourceInvoiceRow> matching(const QList<SourceInvoiceRow> &rows, const QString &search);

private:
    void refresh();
    QWidget *rowOf(const SourceInvoiceRow &row);

    QList<SourceInvoiceRow> rows_;
    BoxRorod *search_ = nullptr;
    QVBoxLayout *list_ = nullptr;
    QList<QWidget *> shown_;
    IcText *none_ = nullptr;
};
