#pragma once

#include "native/Geo.h"
#include "net/Json.h"
#include "net/SrvDeptItem.h"
#include "net/SrvStepRow.h"
#include "net/SrvVisitDataResp.h"
#include "net/SrvVisitInfo.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What the service visit screen holds, and the bodies of the seven actions it
// sends. No widgets: the screen mirrors its fields here as the user edits them.
struct SrvVisitPageState {
    // The action numbers the data service maps to the server's paths.
    enum class Action : qint64 { start = 1, steps = 2, addPart = 3, photo = 4, sign = 5, finish = 6, deletePart = 7 };

    // The screen's copy of one work step: ticks and notes live here until saved.
    struct StepUi {
        SrvStepRow row;
        bool done = false;
        QString note;
    };

    static constexpr qint64 nextVisitSeconds = 604800;

    qint64 id = 0;
    // The visit last loaded, kept when a later load fails.
    std::optional<SrvVisitInfo> visit;
    QList<SrvDeptItem> depts;
    QList<StepUi> steps;
    bool loading = false;
    bool reloadAsked = false;
    bool sending = false;
    bool busy = false;
    QString partCode;
    QString partQty;
    QString partPrice;
    bool chargeable = false;
    // 0..3, or -1 for none; the result sent is one more.
    int resultIndex = -1;
    int deptIndex = -1;
    QDateTime nextDate;
    QString finishNote;

    // The next visit date starts a week after now.
    explicit SrvVisitPageState(qint64 visitId);

    // A load's answer replaces the visit, the departments and every step,
    // dropping ticks and notes not yet saved.
    void take(const SrvVisitDataResp &answer);
    // In display order: by step number, then by step id.
    static QList<StepUi> stepsOf(const SrvVisitInfo &visit);

    qint64 status() const;
    // Scheduled or started.
    bool editable() const;
    bool finishable() const;
    int result() const { return resultIndex + 1; }
    // The chosen department's value as a whole number; 0 when there is none.
    qint64 deptValue() const;
    // The finish card's reminders, photo first.
    QStringList finishHints() const;
    // The text key of the first reason the visit cannot be finished yet.
    std::optional<QString> finishRefusal() const;
    // The text key of the first reason the part cannot be added.
    std::optional<QString> partRefusal() const;

    // The action bodies, keys in the server's order.
    JsonObjectPtr startBody(const Geo::Fix &fix) const;
    JsonObjectPtr stepsBody() const;
    JsonObjectPtr partBody() const;
    JsonObjectPtr photoBody(const QByteArray &jpeg, const QString &pickedName) const;
    JsonObjectPtr signBody(const QString &pngBase64, const QString &signer) const;
    JsonObjectPtr finishBody(const Geo::Fix &fix) const;
    JsonObjectPtr deletePartBody(qint64 vpId) const;

    // The picked file's name without folder and extension, as ".jpg".
    static QString photoName(const QString &picked);
    static QString labelKey(Action action);
    static QString statusKey(qint64 status);
    static QStringList resultNames();

    // Texts of the cards.
    QString topLine() const;
    QString planText() const;
    QString timesText() const;
    static QString stepLabel(const StepUi &step);
    // The non-blank texts joined with " · ".
    static QString join(const QList<std::optional<QString>> &texts);
    // "from - to", or whichever of the two is not blank.
    static QString window(const std::optional<QString> &from, const std::optional<QString> &to);

private:
    JsonObjectPtr _withId() const;
};
