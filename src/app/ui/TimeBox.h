#pragma once

#include "ui/FrameBox.h"

#include <QTime>

class QTimeEdit;

// A framed box holding a time of day as "HH:mm", left to right in every
// language: hours and minutes are picked in place with the keys, the wheel or
// the arrow keys. A change by the user is reported; a time set by code is not.
class TimeBox : public FrameBox {
    Q_OBJECT
public:
    static constexpr int height = 44;

    TimeBox(const QTime &time, const QString &id, QWidget *parent = nullptr);

    QTimeEdit *editor() const { return editor_; }
    QTime time() const;
    void setTime(const QTime &time);

signals:
    void picked(const QTime &time);

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();
    void showHoursFirst();

    QTimeEdit *editor_;
    bool settingTime_ = false;
};
