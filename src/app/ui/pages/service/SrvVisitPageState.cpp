/*
 * Keeps what one service visit screen knows and turns it into request bodies, text keys and card
 * texts, without sending or drawing anything itself. take() fills visit, depts and steps from one
 * answer, while the part, result and note fields are set from outside and read when a body is
 * built. The body builders do not check their input: finishRefusal() and partRefusal() are
 * separate questions to ask before finishBody() and partBody(). Each body starts from _withId(),
 * so the visit id is its first key.
 */
#include "ui/pages/service/SrvVisitPageState.h"

#include "core/Clock.h"
#include "core/Fmt.h"
#include "core/L.h"
#include "core/NumText.h"

#include <algorithm>

namespace {

// Absent, empty and whitespace-only texts count alike, so a caller may dereference the optional
// once this has returned false.
bool blank(const std::optional<QString> &text) { return !text || text->trimmed().isEmpty(); }

// Accepts the number as a JSON integer or as text, so both 12 and " 12 " give 12. Other kinds and
// unparsable text give 0, which finishRefusal() reads as no department.
qint64 wholeNumberOf(const JsonValue &value)
{
    if (value.isInt())
        return value.integer();
    if (value.isText())
        return Js::parseInteger(value.text().trimmed()).value_or(0);
    return 0;
}

void putFix(JsonObject &body, const Geo::Fix &fix)
{
    body.insert(QStringLiteral("lat"), fix.latitude);
    body.insert(QStringLiteral("lng"), fix.longitude);
}

}

SrvVisitPageState::SrvVisitPageState(qint64 visitId) : id(visitId), nextDate(Clock::now().addSecs(nextVisitSeconds)) {}

void SrvVisitPageState::take(const SrvVisitDataResp &answer)
{
    visit = answer.visit();
    depts = answer.depts();
    // An answer without a visit empties the steps too, so none remain from the visit shown before.
    steps = visit ? stepsOf(*visit) : QList<StepUi>();
}

QList<SrvVisitPageState::StepUi> SrvVisitPageState::stepsOf(const SrvVisitInfo &visit)
{
    QList<SrvStepRow> rows = visit.steps();
    // The stable sort leaves rows that share both number and id in the order they arrived.
    std::stable_sort(rows.begin(), rows.end(), [](const SrvStepRow &a, const SrvStepRow &b) {
        if (a.stepNo() != b.stepNo())
            return a.stepNo() < b.stepNo();
        return a.stepID() < b.stepID();
    });
    QList<StepUi> made;
    made.reserve(rows.size());
    // The tick and note start from the row and are edited apart from it, so row keeps the loaded
    // values.
    for (const SrvStepRow &row : rows)
        made.append(StepUi{row, row.isDone(), row.note().value_or(QString())});
    return made;
}

qint64 SrvVisitPageState::status() const { return visit ? visit->visStatus() : 0; }

// Status 0 means both a real status and no visit loaded, so the visit itself has to be tested as
// well.
bool SrvVisitPageState::editable() const
{
    const qint64 s = status();
    return visit && (s == 0 || s == 1 || s == 2);
}

bool SrvVisitPageState::finishable() const { return visit && status() == 2; }

qint64 SrvVisitPageState::deptValue() const
{
    // The index lives apart from depts, which take() can replace with a shorter list, so both ends
    // are checked. The starting -1 also ends here as 0.
    if (deptIndex < 0 || deptIndex >= depts.size())
        return 0;
    return wholeNumberOf(depts[deptIndex].js[u"Value"]);
}

// The order matters: finishRefusal() reports only the first hint, so a missing photo is named
// before a missing signature.
QStringList SrvVisitPageState::finishHints() const
{
    QStringList hints;
    if (!visit)
        return hints;
    if (visit->requirePhoto() && visit->photos().isEmpty())
        hints << QStringLiteral("srv.reqPhotoHint");
    if (visit->requireSign() && !visit->hasSign())
        hints << QStringLiteral("srv.reqSignHint");
    return hints;
}

// Checks the result, then its department, then the photo and signature hints. With resultIndex 2
// the result is 3, the one result that needs a department value of at least 1. The visit's status
// is not looked at here; finishable() answers for that.
std::optional<QString> SrvVisitPageState::finishRefusal() const
{
    if (result() < 1)
        return QStringLiteral("srv.needResult");
    if (result() == 3 && deptValue() < 1)
        return QStringLiteral("srv.needDept");
    const QStringList hints = finishHints();
    if (!hints.isEmpty())
        return hints.first();
    return std::nullopt;
}

std::optional<QString> SrvVisitPageState::partRefusal() const
{
    if (partCode.trimmed().isEmpty())
        return QStringLiteral("srv.partCode");
    return std::nullopt;
}

JsonObjectPtr SrvVisitPageState::_withId() const
{
    auto body = JsonObject::create();
    body->insert(QStringLiteral("id"), id);
    return body;
}

JsonObjectPtr SrvVisitPageState::startBody(const Geo::Fix &fix) const
{
    JsonObjectPtr body = _withId();
    putFix(*body, fix);
    return body;
}

JsonObjectPtr SrvVisitPageState::stepsBody() const
{
    auto list = JsonList::create();
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const StepUi &step = steps[i];
        auto item = JsonObject::create();
        item->insert(QStringLiteral("StepID"), step.row.stepID());
        // A step numbered below 1 is sent with its place in the sorted list: at i = 2 a step
        // numbered 0 goes out as 3.
        item->insert(QStringLiteral("StepNo"), step.row.stepNo() >= 1 ? step.row.stepNo() : i + 1);
        item->insert(QStringLiteral("Name"), JsonValue(step.row.name()));
        // The tick and note come from the screen's copy, the other keys from the row as loaded.
        item->insert(QStringLiteral("IsDone"), step.done);
        item->insert(QStringLiteral("NeedPhoto"), step.row.needPhoto());
        item->insert(QStringLiteral("Note"), step.note);
        list->push_back(JsonValue(item));
    }
    JsonObjectPtr body = _withId();
    body->insert(QStringLiteral("steps"), list);
    return body;
}

JsonObjectPtr SrvVisitPageState::partBody() const
{
    const double qty = NumText::parse(partQty);
    JsonObjectPtr body = _withId();
    body->insert(QStringLiteral("code"), partCode.trimmed());
    // The quantity sent is always above zero: a parsed 0 or -2 becomes 1.0, while 2.5 stays as it
    // is.
    body->insert(QStringLiteral("qty"), qty > 0 ? qty : 1.0);
    body->insert(QStringLiteral("price"), NumText::parse(partPrice));
    body->insert(QStringLiteral("chargeable"), chargeable);
    body->insert(QStringLiteral("note"), QString());
    return body;
}

JsonObjectPtr SrvVisitPageState::photoBody(const QByteArray &jpeg, const QString &pickedName) const
{
    JsonObjectPtr body = _withId();
    // Base64 holds ASCII characters only, so the Latin-1 conversion loses nothing.
    body->insert(QStringLiteral("data"), QString::fromLatin1(jpeg.toBase64()));
    body->insert(QStringLiteral("name"), photoName(pickedName));
    body->insert(QStringLiteral("kind"), 2);
    return body;
}

JsonObjectPtr SrvVisitPageState::signBody(const QString &pngBase64, const QString &signer) const
{
    JsonObjectPtr body = _withId();
    body->insert(QStringLiteral("data"), pngBase64);
    body->insert(QStringLiteral("name"), signer);
    return body;
}

JsonObjectPtr SrvVisitPageState::finishBody(const Geo::Fix &fix) const
{
    JsonObjectPtr body = _withId();
    body->insert(QStringLiteral("result"), result());
    // Both keys are present for every result, but filled for one each. A resultIndex of 3 gives
    // result 4, so dept is 0 and nextDate carries the day; result 3 sends the department and an
    // empty nextDate.
    body->insert(QStringLiteral("dept"), result() == 3 ? deptValue() : 0);
    body->insert(QStringLiteral("nextDate"), result() == 4 ? Fmt::day(nextDate) : QString());
    body->insert(QStringLiteral("note"), finishNote);
    putFix(*body, fix);
    return body;
}

JsonObjectPtr SrvVisitPageState::deletePartBody(qint64 vpId) const
{
    JsonObjectPtr body = _withId();
    body->insert(QStringLiteral("vp"), vpId);
    return body;
}

QString SrvVisitPageState::photoName(const QString &picked)
{
    // Either kind of slash may separate folders. When neither occurs both searches give -1, and
    // mid(0) keeps the whole name.
    const qsizetype slash = std::max(picked.lastIndexOf(u'/'), picked.lastIndexOf(u'\\'));
    QString stem = picked.mid(slash + 1);
    const qsizetype dot = stem.lastIndexOf(u'.');
    // Only the last extension goes: "a.b.png" becomes "a.b.jpg". A name such as ".png" has its dot
    // at 0, leaves an empty stem and falls back to "photo.jpg".
    if (dot >= 0)
        stem.truncate(dot);
    if (stem.trimmed().isEmpty())
        return QStringLiteral("photo.jpg");
    return stem + QStringLiteral(".jpg");
}

QString SrvVisitPageState::labelKey(Action action)
{
    // With no default here, a compiler can warn when a new action lacks a key; the empty return
    // below covers values outside the enum.
    switch (action) {
    case Action::start: return QStringLiteral("srv.opStart");
    case Action::steps: return QStringLiteral("srv.opSteps");
    case Action::addPart: return QStringLiteral("srv.opPart");
    case Action::photo: return QStringLiteral("srv.opPhoto");
    case Action::sign: return QStringLiteral("srv.opSign");
    case Action::finish: return QStringLiteral("srv.opFinish");
    case Action::deletePart: return QStringLiteral("srv.opDelPart");
    }
    return QString();
}

QString SrvVisitPageState::statusKey(qint64 status)
{
    switch (status) {
    case 2: return QStringLiteral("srv.stStarted");
    case 3: return QStringLiteral("srv.stDone");
    case 5: return QStringLiteral("srv.stCancelled");
    case 6: return QStringLiteral("srv.stTransferred");
    // Statuses 0 and 1 land here, and so does any number without a case of its own, such as 4.
    default: return QStringLiteral("srv.stScheduled");
    }
}

// The order must follow resultIndex: the first text is index 0, which result() sends as 1.
QStringList SrvVisitPageState::resultNames()
{
    return {L::t(QStringLiteral("srv.res1")), L::t(QStringLiteral("srv.res2")), L::t(QStringLiteral("srv.res3")),
            L::t(QStringLiteral("srv.res4"))};
}

QString SrvVisitPageState::topLine() const
{
    if (!visit)
        return QString();
    const QString customer = visit->custName().value_or(QString());
    if (blank(visit->visNo()))
        return customer;
    return *visit->visNo() + QStringLiteral(" — ") + customer;
}

QString SrvVisitPageState::planText() const
{
    if (!visit)
        return QString();
    // A missing time window comes back blank and is dropped by join(), so a date alone shows
    // without a separator.
    return join({visit->planDate(), window(visit->planFrom(), visit->planTo())});
}

QString SrvVisitPageState::timesText() const
{
    if (!visit)
        return QString();
    QStringList parts;
    if (!blank(visit->startAt()))
        parts << L::f(QStringLiteral("srv.startedAt"), {*visit->startAt()});
    if (!blank(visit->endAt()))
        parts << L::f(QStringLiteral("srv.endedAt"), {*visit->endAt()});
    return parts.join(QStringLiteral("   "));
}

QString SrvVisitPageState::stepLabel(const StepUi &step)
{
    return QString::number(step.row.stepNo()) + QStringLiteral(". ") + L::iso(step.row.name().value_or(QString()));
}

QString SrvVisitPageState::join(const QList<std::optional<QString>> &texts)
{
    QStringList kept;
    // Blank texts leave no doubled separator behind; the kept ones are joined untrimmed.
    for (const auto &text : texts)
        if (!blank(text))
            kept << *text;
    return kept.join(QStringLiteral(" · "));
}

QString SrvVisitPageState::window(const std::optional<QString> &from, const std::optional<QString> &to)
{
    if (!blank(from) && !blank(to))
        return *from + QStringLiteral(" - ") + *to;
    if (!blank(from))
        return *from;
    // Reached when from is blank, so this is to alone, or a blank text when both are missing.
    return to.value_or(QString());
}
