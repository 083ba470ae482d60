#pragma once

#include "ui/RorodPage.h"
#include "ui/pages/service/VisitsPageState.h"

#include <QCoro/QCoroTask>
#include <QList>

class BoxRorod;
class Busy;
class CoatCard;
class DateBox;
class GlassButton;
class IcText;
class KitButton;
class PickBox;
class QGridLayout;
class TimeBox;
class VisitLogView;

// The customer visit log. Full mode (the home tile): the visits of the last
// 30 days, queued ones first, with an entry form shown on demand. Quick mode
// (the Orvane hub): only the form, for the customer handed in, with the
// location taken at once; a save closes the screen with a short text.
class VisitsPage : public RorodPage {
    Q_OBJECT
public:
    static constexpr int locateSeconds = 15;

    explicit VisitsPage(bool quick = false, std::optional<Picked> customer = std::nullopt, QWidget *parent = nullptr);

    const VisitsPageState &state() const { return state_; }
    VisitLogView *log() const { return log_; }

private:
    QCoro::Task<> _load();
    QCoro::Task<> _pickCustomer();
    QCoro::Task<> _captureLocation();
    QCoro::Task<> _save();
    void _toggleForm();
    void _resetForm();
    void openMap(int row);
    void run(QCoro::Task<> work, const QString &label);

    PageHeader *fullHeader();
    PageHeader *quickHeader();
    QWidget *fullBody();
    QWidget *quickBody();
    QWidget *quickFoot();
    QWidget *form();
    QWidget *locationCard();
    QWidget *typeCards();
    BoxRorod *noteField();
    // The location's status line, of both layouts.
    IcText *locationLine();
    void refreshTypeCards();
    void refresh();

    VisitsPageState state_;
    // Raised by every load; the answer of an older one is dropped.
    int loadGen_ = 0;

    GlassButton *toggle_ = nullptr;
    QWidget *form_ = nullptr;
    KitButton *customer_ = nullptr;
    DateBox *date_ = nullptr;
    TimeBox *time_ = nullptr;
    PickBox *type_ = nullptr;
    KitButton *locate_ = nullptr;
    IcText *locText_ = nullptr;
    BoxRorod *note_ = nullptr;
    KitButton *save_ = nullptr;
    Busy *busy_ = nullptr;
    IcText *none_ = nullptr;
    VisitLogView *log_ = nullptr;
    Busy *locating_ = nullptr;
    IcText *locOk_ = nullptr;
    KitButton *retry_ = nullptr;
    QGridLayout *types_ = nullptr;
    QList<CoatCard *> typeCards_;
};
