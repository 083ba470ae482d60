#pragma once

#include "data/DayTally.h"
#include "ui/pages/orvane/OJob.h"
#include "ui_kit/CoatCard.h"

#include <QCoro/QCoroTask>
#include <optional>

class QWidget;
class SoftButton;
class TextBlock;

// The Orvane home's card of today's own work on this device (sales,
// collections, visits) with the queue of unsent operations. It reloads the
// tallies whenever the Orvane store announces a change.
class TodayCard : public CoatCard {
    Q_OBJECT
public:
    explicit TodayCard(QWidget *parent = nullptr);

    // The queued operations; above 0 a bar offers the synchronisation.
    void setPending(qint64 pending);
    // The progress of a running cache refresh; none hides the line.
    void setStatus(const std::optional<QString> &status);


signals:
    void syncNow();

private:
    QWidget *headRow();
    QWidget *stat(const QString &key, OJob job);
    QWidget *pendingBar();
    void showTally();

    QCoro::Task<> _load();

    DayTally tally_;
    // Raised by every load; only the newest one's answer is shown.
    int loadGen_ = 0;
    TextBlock *status_ = nullptr;
    QWidget *pendingBar_ = nullptr;
    TextBlock *pendingText_ = nullptr;
};
