#pragma once

#include "net/PartyRow.h"
#include "ui/RorodPage.h"
#include "ui/pages/shell/PendingCardDelegate.h"
#include "ui/pages/shell/PendingOpsState.h"

#include <QCoro/QCoroTask>
#include <optional>

class Busy;
class IcText;
class KitButton;
class PendingOpsView;

// The operations of the signed-in user waiting on the device to reach the
// server ("pend.title"): refused and held ones first, each with its reason or
// state, deleted after a question, a refused sale given a tax account, a held
// one sent again on the user's word, a voucher saved and not posted posted
// without a second save; a synchronisation from the header and
// the synchronisation report. It reloads only after its own actions.
class PendingOpsPage : public RorodPage {
    Q_OBJECT
public:
    explicit PendingOpsPage(QWidget *parent = nullptr);

    const PendingOpsState &state() const { return state_; }
    PendingOpsView *list() const { return list_; }

private:
    QWidget *buildBody();
    void makeHeader();
    void refresh();
    void onButton(PendingCardDelegate::Button button, qint64 id);

    QCoro::Task<> load();
    QCoro::Task<> remove(PendingOp op);
    QCoro::Task<> fixTax(PendingOp op);
    QCoro::Task<> sendAgain(PendingOp op);
    QCoro::Task<> sendHeldCustomer(PendingOp op);
    QCoro::Task<> release(qint64 id, std::optional<PartyRow> match);
    QCoro::Task<> sync();
    // Runs a synchronisation and shows its outcome, then reloads.
    QCoro::Task<> syncAndReport();

    PendingOpsState state_;
    qint64 loads_ = 0;
    PendingOpsView *list_ = nullptr;
    IcText *empty_ = nullptr;
    Busy *busy_ = nullptr;
    KitButton *syncButton_ = nullptr;
};
