#pragma once

#include "ui/RorodPage.h"
#include "ui/pages/sales/AccountPickerState.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariant>
#include <optional>

class BoxRorod;
class Busy;
class CatChip;
class QScrollArea;
class QVBoxLayout;

// The one screen through which the others choose a customer or an account: the
// customer directory of a document type or the entry accounts of a scope, with
// their balances (adjusted by the queue and marked "≈ " offline), searched on
// submit. It closes with the tapped row, or with nothing.
class AccountPickerPage : public RorodPage {
    Q_OBJECT
public:
    explicit AccountPickerPage(AccountPickerState::Args args, QWidget *parent = nullptr);

    // Opens the picker over the context; the tapped row, or nothing when it was closed.
    static QCoro::Task<std::optional<Picked>> pick(QPointer<QWidget> context, AccountPickerState::Args args);
    // The row a page closed with, from the value the page stack hands back.
    static std::optional<Picked> pickedOf(const QVariant &closedWith);

    const AccountPickerState &state() const { return state_; }

    QCoro::Task<> search(QString text);

private:
    QWidget *buildBody();
    QWidget *scopeBar();
    QWidget *searchBand();
    void refresh();
    void refreshScopes();
    void pickScope(qint64 scope);
    void close(std::optional<Picked> picked);

    AccountPickerState state_;
    BoxRorod *search_ = nullptr;
    Busy *busy_ = nullptr;
    QList<CatChip *> scopes_;
    QScrollArea *list_ = nullptr;
    QVBoxLayout *rows_ = nullptr;
    bool done_ = false;
};
