/*
 * Keeps the values of the visit screen and derives from them what is shown and sent, without
 * touching a widget. The page writes the fields, asks saveRefusal before it builds payload and
 * descr, and resets the form after a save in full mode. typeIdx is a position in types(), while
 * the payload carries that type's code.
 */
#include "ui/pages/service/VisitsPageState.h"

#include "core/Clock.h"
#include "core/Fmt.h"
#include "core/L.h"
#include "ui_kit/Sym.h"

#include <algorithm>

// A customer handed in counts only in quick mode; full mode drops it and starts with the form
// closed.
VisitsPageState::VisitsPageState(bool quickMode, std::optional<Picked> preset)
    : quick(quickMode), customer(quickMode ? std::move(preset) : std::nullopt),
      locText(L::t(QStringLiteral("vis.locNone"))), showForm(quickMode), date(Clock::now().date()),
      time(Clock::now().time())
{}

QList<VisitsPageState::Type> VisitsPageState::types()
{
    return {{1, L::t(QStringLiteral("vis.tVisit"))},
            {2, L::t(QStringLiteral("vis.tSale"))},
            {3, L::t(QStringLiteral("vis.tTake"))},
            {4, L::t(QStringLiteral("vis.tOrder"))}};
}

const std::array<QelJob, 4> &VisitsPageState::typeJobs()
{
    static const std::array<QelJob, 4> jobs{{
        {Sym::storefront, 6},
        {Sym::pointOfSale, 8},
        {Sym::payments, 7},
        {Sym::basket, 4},
    }};
    return jobs;
}

// Code 0 has a name of its own and is not among the types a user can choose. An unknown code comes
// back as its number, so 9 gives "9".
QString VisitsPageState::typeName(qint64 code)
{
    if (code == 0)
        return L::t(QStringLiteral("vis.inProcess"));
    for (const Type &type : types())
        if (type.code == code)
            return type.text;
    return QString::number(code);
}

// Positions start at 0 and codes at 1, so typeIdx 2 gives code 3. The clamp turns -1 into position
// 0 and 7 into position 3.
qint64 VisitsPageState::typeCode() const { return types()[std::clamp(typeIdx, 0, 3)].code; }

std::optional<QString> VisitsPageState::saveRefusal() const
{
    // Customers made on the device carry negative ids until they are sent.
    if (!customer || customer->accountId <= 0)
        return QStringLiteral("vis.needCust");
    return std::nullopt;
}

// Seconds are dropped: 14:35:48 becomes 14:35:00.
QDateTime VisitsPageState::when() const { return QDateTime(date, QTime(time.hour(), time.minute())); }

JsonObjectPtr VisitsPageState::payload() const
{
    auto map = JsonObject::create();
    map->insert(QStringLiteral("aid"), customer ? customer->accountId : 0);
    map->insert(QStringLiteral("number"), QString());
    map->insert(QStringLiteral("name"), customer ? customer->name : QString());
    map->insert(QStringLiteral("vdate"), Fmt::dayTime(when()));
    map->insert(QStringLiteral("state"), typeCode());
    map->insert(QStringLiteral("location"), location);
    map->insert(QStringLiteral("note"), note);
    return map;
}

QString VisitsPageState::descr() const
{
    return L::f(QStringLiteral("vis.descr"), {customer ? customer->name : QString()});
}

QString VisitsPageState::timeText() const { return time.toString(QStringLiteral("HH:mm")); }

void VisitsPageState::resetForm()
{
    customer.reset();
    location.clear();
    locText = L::t(QStringLiteral("vis.locNone"));
    note.clear();
    date = Clock::now().date();
    time = Clock::now().time();
    typeIdx = 0;
    showForm = false;
}

void VisitsPageState::toggleForm()
{
    showForm = !showForm;
    // Only opening takes the time anew; the date and the other fields keep what they held.
    if (showForm)
        time = Clock::now().time();
}

void VisitsPageState::took(const std::optional<Geo::Fix> &fix)
{
    // Without a fix only the text changes, and location stays as it was.
    if (!fix) {
        locText = L::t(QStringLiteral("vis.locFail"));
        return;
    }
    location = Geo::text(*fix);
    locText = QStringLiteral("📍 ") + location;
}

std::pair<QString, QString> VisitsPageState::logWindow(const QDateTime &now)
{
    // With logDays at 30, noon on 31 March gives 1 March as the first day and 31 March as the
    // last.
    return {Fmt::day(now.addSecs(-logDays * 86400)), Fmt::day(now)};
}

QUrl VisitsPageState::mapLink(const QString &location)
{
    // A location of "1.5, 2" becomes q=1.5%2C%202; an ampersand in the text would likewise be
    // escaped and could not begin a second parameter.
    QUrl url(mapSite);
    // Every character outside the unreserved set is escaped: the text comes
    // from the server and must stay one value of one parameter.
    url.setQuery(QStringLiteral("q=") + QString::fromLatin1(QUrl::toPercentEncoding(location)), QUrl::StrictMode);
    return url;
}
