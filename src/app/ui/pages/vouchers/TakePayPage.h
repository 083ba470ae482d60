#pragma once

#include "data/Picked.h"
#include "ui/RorodPage.h"
#include "ui/pages/sales/PrintPreviewArgs.h"
#include "ui/pages/vouchers/TakePayPageState.h"

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>

class IcText;
class PageHeader;
class NumBox;
class QHBoxLayout;
class QVBoxLayout;

// The receipt (7) or payment (8) voucher: book, date, cash account and note,
// the lines with their open invoices, and the total with the save. In the
// Orvane mode one customer's collection: the amount, quick amounts and the
// invoices it settles; the save prints and closes the screen with its message.
class TakePayPage : public RorodPage {
    Q_OBJECT
public:
    // The Orvane flag chooses the one-line receipt layout.
    explicit TakePayPage(qint64 tp, std::optional<Picked> preset = std::nullopt, bool orvane = false,
                         QWidget *parent = nullptr);

    const TakePayPageState &state() const { return *state_; }

private:
    QWidget *buildBody();
    QWidget *standardFoot();
    QWidget *orvaneFoot();
    void rebuild();
    void refresh();
    void refreshStandard();
    QString numberText() const;
    QString bookName() const;
    QWidget *buildStandard();
    QWidget *buildHeaderCard();
    QWidget *orvaneBuild();
    QWidget *orvaneAmountCard();
    void refreshOrvane();
    void orvaneChips(QHBoxLayout *chips);
    QWidget *orvaneSettled();
    QWidget *orvaneCash();
    QWidget *lineCard(const TakePayPageState::Line &line, int i);
    QWidget *invRow(const TakePayPageState::Line &line, const TakePayPageState::Alloc &alloc, int i, int j);
    void refreshFoot();
    void refreshLine(quint64 key);
    static QString panelShape(const TakePayPageState::Line &line, int index);
    void updatePanel(QWidget *panel, const TakePayPageState::Line &line, int index);

    QCoro::Task<> _refreshNumber();
    QCoro::Task<> _loadInvoices(quint64 key);
    QCoro::Task<> _pickBook();
    QCoro::Task<> _pickCash();
    QCoro::Task<> _pickAccount(quint64 key);
    QCoro::Task<> _tick(quint64 key, int j, bool value);
    QCoro::Task<> _pickDelegate(quint64 key, int j);
    QCoro::Task<> _refreshBalance(quint64 key);
    QCoro::Task<> _save();
    // The standard layout asks; the Orvane mode warns of a failed post only. Whether to print.
    QCoro::Task<bool> _afterSave(TakePayPageState::SaveOutcome outcome);
    QCoro::Task<> _print(TakePayPageState::SaveOutcome outcome);
    PrintPreviewArgs previewArgs(const TakePayPageState::SaveOutcome &outcome) const;

    const bool orvane_;
    std::shared_ptr<TakePayPageState> state_;
    PageHeader *header_ = nullptr;
    QVBoxLayout *column_ = nullptr;
    QWidget *content_ = nullptr;
    IcText *total_ = nullptr;
    QWidget *save_ = nullptr;
    QHash<quint64, QWidget *> panels_;
    // The Orvane layout's parts that follow the typed amount.
    QWidget *orvaneLive_ = nullptr;
    QWidget *chips_ = nullptr;
    NumBox *amountBox_ = nullptr;
    IcText *balance_ = nullptr;
};
