#pragma once

#include "ui/RorodPage.h"

#include <QCoro/QCoroTask>
#include <exception>
#include <functional>

class DetailsBox;
class QAbstractButton;

// What the user sees when the start failed ("start.failed"): that the app
// could not start, the error under "Details", a retry of the whole start
// ("start.retry") and the data repair ("start.repair"). Both buttons are
// disabled while a retry runs, so only one runs at a time.
class StartFailedPage : public RorodPage {
    Q_OBJECT
public:
    using Retry = std::function<QCoro::Task<>()>;

    StartFailedPage(std::exception_ptr error, Retry retry, QWidget *parent = nullptr);

    bool busy() const { return busy_; }

private:
    QWidget *buildBody();
    QWidget *makeColumn();
    void setBusy(bool busy);
    QCoro::Task<> retry();
    QCoro::Task<> repair();

    std::exception_ptr error_;
    Retry retry_;
    bool busy_ = false;
    QAbstractButton *retryButton_ = nullptr;
    QAbstractButton *repairButton_ = nullptr;
};
