#pragma once

#include "ui/DataRepairState.h"
#include "ui/KitDialog.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <exception>

class Busy;
class DetailsBox;
class QAbstractButton;
class TextBlock;

// The one place where the user deals with a damaged local database
// ("repair.dialog"): a check, and after a failed check a fresh database file
// that carries the unsent operations and stock-count lines that can still be
// read (the damaged file stays on the device). Opened with the error that led
// here as its cause, or without one from a repair entry.
class DataRepairDialog : public KitDialog {
    Q_OBJECT
public:
    DataRepairDialog(QWidget *context, std::exception_ptr cause);

    const DataRepairState &state() const { return state_; }

    // Dismissing does nothing while a check or a fresh start runs.
    void reject() override;

private:
    struct Fresh {
        FreshResult result;
        bool online = false;
    };

    QWidget *makeBody();
    void refresh();
    QCoro::Task<> check();
    QCoro::Task<> fresh();
    static QCoro::Task<Fresh> startFresh();

    DataRepairState state_;
    TextBlock *cause_ = nullptr;
    QWidget *okBox_ = nullptr;
    TextBlock *okText_ = nullptr;
    QWidget *badBox_ = nullptr;
    DetailsBox *details_ = nullptr;
    Busy *busy_ = nullptr;
    QAbstractButton *check_ = nullptr;
    QAbstractButton *fresh_ = nullptr;
    QAbstractButton *close_ = nullptr;
};

namespace data_repair_dialog {

// Opens the data repair over the context; completes when it has closed.
QCoro::Task<> showDataRepair(QPointer<QWidget> context, std::exception_ptr cause = nullptr);

}
