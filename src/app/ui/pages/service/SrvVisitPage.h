#pragma once

#include "ui/FileChoice.h"
#include "ui/RorodPage.h"
#include "ui/pages/service/SrvVisitPageState.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <optional>

class BoxRorod;
class Busy;
class DateBox;
class IcText;
class KitButton;
class NumBox;
class PickBox;
class QVBoxLayout;
class RorodCard;
class StatusChip;
class TextBlock;
class Tick;

// One service visit as the technician works through it: its information,
// work steps, spare parts, photos, the customer's signature and, once
// started, the finish. Every action goes to the server, or is queued offline,
// and the visit is loaded again after it.
class SrvVisitPage : public RorodPage {
    Q_OBJECT
public:
    using Action = SrvVisitPageState::Action;

    static constexpr int locateSeconds = 7;

    SrvVisitPage(qint64 id, QString title, QWidget *parent = nullptr);

    const SrvVisitPageState &state() const { return state_; }

private:
    // Loading and the actions.
    QCoro::Task<> _load();
    QCoro::Task<bool> _loadOnce();
    // Sends one action; true when it was sent or queued. A caller that
    // already holds the sending mark passes `claimed`.
    QCoro::Task<bool> _runAction(Action action, JsonObjectPtr body, bool claimed = false);
    QCoro::Task<> _start();
    QCoro::Task<> _saveSteps();
    QCoro::Task<> _addPart();
    QCoro::Task<> _deletePart(qint64 vpId);
    QCoro::Task<> _camera();
    QCoro::Task<> _gallery();
    QCoro::Task<std::optional<FileChoice::Picked>> _pick();
    QCoro::Task<> _upload(std::optional<FileChoice::Picked> picked);
    QCoro::Task<> _sign();
    QCoro::Task<> _finish();
    // The location fix the actions carry: 0 and 0 when there is none.
    static QCoro::Task<Geo::Fix> _tryLoc();
    // Sends the action and loads the visit again once it was accepted.
    QCoro::Task<> _sendThenLoad(Action action, JsonObjectPtr body);
    // The same for an action that carries the location. The sending mark is
    // taken from the tap, so a second tap while the fix is awaited does nothing.
    QCoro::Task<> _locatedAction(Action action);
    void run(QCoro::Task<> work, const QString &label);

    // The screen.
    PageHeader *header(const QString &title);
    QWidget *body();
    RorodCard *infoCard();
    RorodCard *stepsCard();
    RorodCard *partsCard();
    RorodCard *photosCard();
    RorodCard *signCard();
    RorodCard *finishCard();
    QWidget *partEntry();
    // Remakes what a newly loaded visit shows; the forms stay as they are.
    void rebuildVisit();
    void rebuildInfo();
    void rebuildSteps();
    void rebuildParts();
    void rebuildPhotos();
    void rebuildDepts();
    // Shows the state in the existing controls.
    void refresh();

    SrvVisitPageState state_;

    Busy *busy_ = nullptr;
    QWidget *cards_ = nullptr;
    TextBlock *topLine_ = nullptr;
    StatusChip *status_ = nullptr;
    QVBoxLayout *infoRows_ = nullptr;
    IcText *times_ = nullptr;
    KitButton *start_ = nullptr;
    QVBoxLayout *stepRows_ = nullptr;
    IcText *noSteps_ = nullptr;
    KitButton *saveSteps_ = nullptr;
    QList<Tick *> ticks_;
    QList<QWidget *> stepLabels_;
    QList<BoxRorod *> stepNotes_;
    QVBoxLayout *partRows_ = nullptr;
    IcText *noParts_ = nullptr;
    QList<KitButton *> deleteParts_;
    QWidget *entry_ = nullptr;
    BoxRorod *partCode_ = nullptr;
    NumBox *partQty_ = nullptr;
    NumBox *partPrice_ = nullptr;
    Tick *charge_ = nullptr;
    KitButton *addPart_ = nullptr;
    IcText *photoCount_ = nullptr;
    QVBoxLayout *photoRows_ = nullptr;
    QWidget *photoButtons_ = nullptr;
    KitButton *camera_ = nullptr;
    KitButton *gallery_ = nullptr;
    IcText *signState_ = nullptr;
    KitButton *signButton_ = nullptr;
    RorodCard *finish_ = nullptr;
    PickBox *result_ = nullptr;
    QVBoxLayout *deptSlot_ = nullptr;
    PickBox *dept_ = nullptr;
    QWidget *nextRow_ = nullptr;
    DateBox *next_ = nullptr;
    BoxRorod *finishNote_ = nullptr;
    IcText *hints_ = nullptr;
    KitButton *finishButton_ = nullptr;
};
