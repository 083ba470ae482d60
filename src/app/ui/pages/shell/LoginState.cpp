/*
 * Keeps the chosen company as an index into the filtered list, so each method that rebuilds that
 * list also sets the index again. bindStores fills shownStores from allStores, showSavedOnly puts
 * one company there and leaves allStores alone, and clearStores empties both. The text helpers at
 * the end only build strings for the page to show.
 */
#include "ui/pages/shell/LoginState.h"

#include "core/L.h"
#include "ui/Glyph.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

std::optional<StoreItem> LoginState::selectedStore() const
{
    if (selected < 0 || selected >= shownStores.size())
        return std::nullopt;
    return shownStores.at(selected);
}

void LoginState::bindStores(const QString &search)
{
    const QString term = search.trimmed().toLower();
    // Read before the list is cleared: selected points into the old list, and only the slug can
    // find the same company in the new one.
    const std::optional<StoreItem> chosen = selectedStore();
    shownStores.clear();
    for (const StoreItem &store : allStores)
        if (term.isEmpty() || store.name.toLower().contains(term))
            shownStores.append(store);
    selected = chosen ? shownIndexOf(chosen->slug) : -1;
    if (selected < 0 && shownStores.size() == 1)
        selected = 0;
}

int LoginState::shownIndexOf(const QString &slug) const
{
    for (qsizetype i = 0; i < shownStores.size(); ++i)
        if (shownStores.at(i).slug.compare(slug, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Looks in allStores, so LoginPage::selectStore can tell a company hidden by the search text from
// an unknown one, and clears the search only for the former.
bool LoginState::listHas(const QString &slug) const
{
    return std::any_of(allStores.begin(), allStores.end(), [&](const StoreItem &store) {
        return store.slug.compare(slug, Qt::CaseInsensitive) == 0;
    });
}

// A name that is not shown leaves the earlier choice in place.
void LoginState::pickByName(const QString &name)
{
    for (qsizetype i = 0; i < shownStores.size(); ++i)
        if (shownStores.at(i).name == name) {
            selected = int(i);
            return;
        }
}

void LoginState::showSavedOnly(const StoreItem &saved)
{
    shownStores = {saved};
    selected = 0;
}

void LoginState::clearStores()
{
    allStores.clear();
    shownStores.clear();
    selected = -1;
}

QString LoginState::connTitle(bool localMode) const
{
    QString title = L::t(QStringLiteral("login.conn")) + QStringLiteral("  ·  ")
                    + Glyph::plain(L::t(localMode ? QStringLiteral("login.modeLocal") : QStringLiteral("login.modeCloud")));
    const std::optional<StoreItem> store = selectedStore();
    if (store && !store->name.trimmed().isEmpty())
        title += QStringLiteral("  ·  ") + store->name;
    return title;
}

QString LoginState::systemText(const QString &osVersion, const QString &computerName)
{
    // Turns "Windows 10.0 (Build 19045)" into "Windows (Build 19045)"; a three-part number such as
    // 10.0.19045 does not match and stays.
    static const QRegularExpression versionBeforeBuild(QStringLiteral(R"(\s+\d+\.\d+\s+\()"));
    QString os = osVersion;
    os.remove(u'"');
    os.replace(versionBeforeBuild, QStringLiteral(" ("));
    // A part that is blank (the computer's name on Linux) leaves no separator behind.
    QStringList parts;
    for (const QString &part : {os.trimmed(), QStringLiteral("X64"), computerName.trimmed()})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QStringLiteral(" · "));
}

QString LoginState::versionLine(const QString &version, const QString &system)
{
    QString line = QStringLiteral("Ver:") + version;
    if (!system.isEmpty())
        line += QStringLiteral("  ·  ") + system;
    return line;
}
