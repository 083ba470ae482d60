#pragma once

#include "ui/RorodPage.h"
#include "ui/pages/service/SrvVisitsPageState.h"

#include <QCoro/QCoroTask>

class Busy;
class IcText;
class QVBoxLayout;

// The technician's service visits as the server assigns them (or as the
// cache holds them offline); a row opens the visit, and the list is fetched
// again when the visit closes.
class SrvVisitsPage : public RorodPage {
    Q_OBJECT
public:
    explicit SrvVisitsPage(QWidget *parent = nullptr);

    const SrvVisitsPageState &state() const { return state_; }

private:
    QCoro::Task<> _load();
    QCoro::Task<> _open(SrvVisitRow row);
    QWidget *_row(const SrvVisitRow &row);
    QWidget *body();
    void showRows();
    void refresh();

    SrvVisitsPageState state_;
    Busy *busy_ = nullptr;
    IcText *none_ = nullptr;
    QVBoxLayout *rows_ = nullptr;
};
