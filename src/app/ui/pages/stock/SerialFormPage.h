#pragma once

#include "ui/RorodPage.h"
#include "ui/pages/stock/SerialFormState.h"

#include <memory>

class Busy;
class NumBox;
class PictureBox;
class QCheckBox;

// The card of one serial-numbered unit: picture, state, serial, cost, price
// and details; the main user and administrators change its flags and
// amounts on the server at once. Closes with true after a save.
class SerialFormPage : public RorodPage {
    Q_OBJECT
public:
    explicit SerialFormPage(SerialDashRow row, QWidget *parent = nullptr);

    const SerialFormState &state() const { return *state_; }

private:
    QWidget *buildBody();
    QWidget *buildCard();
    QWidget *buildFlags();
    QWidget *buildAmounts();
    QWidget *detailLine(const SerialDetail &detail);
    QCheckBox *check(const QString &label, bool value, const QString &id);
    void refresh();
    // Marks the work running or ended, and shows it.
    void _showBusy(bool busy);

    QCoro::Task<> _loadImage();
    QCoro::Task<> _save();
    QCoro::Task<> _order();

    std::shared_ptr<SerialFormState> state_;
    PictureBox *picture_ = nullptr;
    NumBox *cost_ = nullptr;
    NumBox *price_ = nullptr;
    Busy *busy_ = nullptr;
};
