#pragma once

#include "net/SourceInvoiceRow.h"
#include "ui/RorodPage.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <optional>

class BoxRorod;
class IcText;
class SourceInvoiceView;

// The sales invoices a return may be based on, fetched by the caller: searched
// by number, date and customer as the user types, the first 80 matches shown.
// It closes with the tapped invoice, or with nothing.
class SourceInvoicePickerPage : public RorodPage {
    Q_OBJECT
public:
    explicit SourceInvoicePickerPage(QList<SourceInvoiceRow> rows, QWidget *parent = nullptr);

    // Opens the picker over the context; the tapped invoice, or nothing when it was closed.
    static QCoro::Task<std::optional<SourceInvoiceRow>> pick(QPointer<QWidget> context, QList<SourceInvoiceRow> rows);

    SourceInvoiceView *list() const { return list_; }

private:
    QWidget *buildBody(const QList<SourceInvoiceRow> &rows);
    void refresh();

    BoxRorod *search_ = nullptr;
    SourceInvoiceView *list_ = nullptr;
    IcText *none_ = nullptr;
};
