#include "IncludeRules.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>

#include <functional>

namespace {

const QString pagesFolder = QStringLiteral("ui/pages");

// The folder a file belongs to: its first folder under the root, with the
// screens ("ui/pages") apart from the shared widgets ("ui"); "(top)" for the
// start sequence and the root beside the folders.
QString folderOf(const QString &file)
{
    if (file.startsWith(pagesFolder + '/'))
        return pagesFolder;
    const qsizetype slash = file.indexOf('/');
    return slash < 0 ? QStringLiteral("(top)") : file.left(slash);
}

bool isService(const QString &folder) { return IncludeRules::serviceFolders().contains(folder); }

bool isUiLayer(const QString &target)
{
    return target.startsWith(QLatin1String("ui/")) || target.startsWith(QLatin1String("ui_kit/"));
}

// "ui/pages/sales/PosState.h" gives "sales".
QString pageArea(const QString &file) { return file.section('/', 2, 2); }

// A screen's public headers are named after it: "PosPage.h", and "PosLaunch.h"
// where other screens open it through a function; "OrvaneJobs.h" holds what the
// screens of one job share.
bool isPublicPageHeader(const QString &file)
{
    return file.endsWith(QLatin1String("Page.h")) || file.endsWith(QLatin1String("Launch.h"))
        || file.endsWith(QLatin1String("Jobs.h"));
}

bool isScreenState(const QString &file) { return file.endsWith(QLatin1String("State.h")); }

// The screen a file of an area belongs to: the longest screen name of its
// folder that begins its own name ("PosState.cpp" belongs to "Pos" when
// "PosPage.h" is there); empty for a helper the whole area shares.
QString ownerPage(const QString &root, const QString &file)
{
    const QFileInfo info(QDir(root).filePath(file));
    QString owner;
    for (const QString &header : info.dir().entryList({QStringLiteral("*Page.h")}, QDir::Files)) {
        const QString page = header.chopped(int(QStringLiteral("Page.h").size()));
        if (info.fileName().startsWith(page) && page.size() > owner.size())
            owner = page;
    }
    return owner;
}

}

const QStringList &IncludeRules::serviceFolders()
{
    static const QStringList folders{"core", "net", "session", "data", "sync", "migrate", "native", "print", "export"};
    return folders;
}

IncludeRules::IncludeRules(QString root, QSet<QString> widgetHeaders)
    : root_(QDir(root).absolutePath()), widgetHeaders_(std::move(widgetHeaders))
{
}

QSet<QString> IncludeRules::widgetHeadersIn(const QString &folder)
{
    const QStringList names = QDir(folder).entryList(QDir::Files);
    return QSet<QString>(names.begin(), names.end());
}

QStringList IncludeRules::check() const
{
    const QList<Include> all = includes();
    const QSet<QString> open = publicScreenFiles(all);
    QStringList broken;
    for (const Include &include : all) {
        checkLayers(include, broken);
        checkPages(include, open, broken);
    }
    broken += cycles(all);
    return broken;
}

QList<IncludeRules::Include> IncludeRules::includes() const
{
    static const QRegularExpression line(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"),
                                         QRegularExpression::MultilineOption);
    QList<Include> found;
    QDirIterator files(root_, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString from = QDir(root_).relativeFilePath(path);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto it = line.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            const bool angled = m.captured(1) == u"<";
            const QString written = m.captured(2).trimmed();
            found.append({from, angled ? QString() : resolve(from, written), written, angled});
        }
    }
    return found;
}

// A quoted include names a file beside the one that includes it, or one under the root.
QString IncludeRules::resolve(const QString &from, const QString &written) const
{
    const QDir rootDir(root_);
    const QString beside = QFileInfo(rootDir.filePath(from)).dir().filePath(written);
    for (const QString &candidate : {beside, rootDir.filePath(written)}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.canonicalFilePath().startsWith(QFileInfo(root_).canonicalFilePath() + '/'))
            return rootDir.relativeFilePath(info.canonicalFilePath());
    }
    return {};
}

void IncludeRules::checkLayers(const Include &include, QStringList &broken) const
{
    const QString folder = folderOf(include.from);
    const QString where = include.from + ": #include " + (include.angled ? '<' + include.written + '>'
                                                                       : '"' + include.written + '"');
    if (isService(folder)) {
        const QString header = include.written.section('/', -1);
        const bool widgets = include.written.startsWith(QLatin1String("QtWidgets"))
            || (include.angled && widgetHeaders_.contains(header));
        if (widgets)
            broken << where + " — a service folder must not use QtWidgets";
        else if (isUiLayer(include.target))
            broken << where + " — a service folder must not include the screens' layers (ui, ui_kit, ui/pages)";
    }
    if (folder == QLatin1String("ui_kit")
        && (include.target.startsWith(QLatin1String("ui/")) || include.target.startsWith(pagesFolder + '/')))
        broken << where + " — the kit must not include ui or ui/pages";
}

// The screens' public headers and the files of the screens' layer they include,
// however indirectly (a caller of the public header needs those too), except a
// screen's state: a screen's header holds its state, yet no other screen may use it.
QSet<QString> IncludeRules::publicScreenFiles(const QList<Include> &all)
{
    QHash<QString, QStringList> targets;
    QStringList queue;
    for (const Include &include : all) {
        if (include.target.startsWith(pagesFolder + '/'))
            targets[include.from] << include.target;
        for (const QString &file : {include.from, include.target})
            if (file.startsWith(pagesFolder + '/') && isPublicPageHeader(file))
                queue << file;
    }
    QSet<QString> open;
    while (!queue.isEmpty()) {
        const QString file = queue.takeFirst();
        if (open.contains(file) || isScreenState(file))
            continue;
        open.insert(file);
        queue << targets.value(file);
    }
    return open;
}

// Whether `file` may use `target` of its own area: a state belongs to the
// files named like it ("SerialDashState.h" to "SerialDashboardPage.cpp"), any
// other file to the screen whose name begins its own, or to the whole area.
bool IncludeRules::sameScreen(const QString &file, const QString &target) const
{
    const QString name = file.section('/', -1);
    if (isScreenState(target))
        return name.startsWith(target.section('/', -1).chopped(int(QStringLiteral("State.h").size())));
    const QString owner = ownerPage(root_, target);
    return owner.isEmpty() || owner == ownerPage(root_, file);
}

void IncludeRules::checkPages(const Include &include, const QSet<QString> &open, QStringList &broken) const
{
    if (!include.target.startsWith(pagesFolder + '/') || open.contains(include.target))
        return;
    if (folderOf(include.from) == pagesFolder && pageArea(include.from) == pageArea(include.target)
        && sameScreen(include.from, include.target))
        return;
    if (!include.from.startsWith(pagesFolder + '/'))
        return;  // outside the screens the layer rules apply
    broken << include.from + ": #include \"" + include.written + "\" — another screen's state or private file; "
              "include its public header (…Page.h, …Launch.h)";
}

// Each strongly connected set of folders, reported as one cycle through it
// with the include that makes each step.
QStringList IncludeRules::cycles(const QList<Include> &all) const
{
    QMap<QString, QMap<QString, QString>> edges;  // folder → folder → one include that makes the edge
    for (const Include &include : all) {
        if (include.target.isEmpty())
            continue;
        const QString from = folderOf(include.from);
        const QString to = folderOf(include.target);
        if (from != to && !edges[from].contains(to))
            edges[from][to] = include.from + " → " + include.target;
    }
    const auto reaches = [&](const QString &start, const QString &goal) {
        QHash<QString, QString> cameFrom;
        QStringList queue{start};
        while (!queue.isEmpty()) {
            const QString at = queue.takeFirst();
            const QMap<QString, QString> next = edges.value(at);
            for (auto it = next.cbegin(); it != next.cend(); ++it) {
                if (cameFrom.contains(it.key()))
                    continue;
                cameFrom.insert(it.key(), at);
                if (it.key() == goal) {
                    QStringList path{goal};
                    for (QString step = cameFrom.value(goal); step != start; step = cameFrom.value(step))
                        path.prepend(step);
                    path.prepend(start);
                    return path;
                }
                queue << it.key();
            }
        }
        return QStringList();
    };
    QStringList found;
    QSet<QString> reported;
    for (auto from = edges.cbegin(); from != edges.cend(); ++from) {
        if (reported.contains(from.key()))
            continue;
        const QStringList path = reaches(from.key(), from.key());
        if (path.isEmpty())
            continue;
        QStringList steps;
        for (qsizetype i = 0; i + 1 < path.size(); ++i) {
            steps << path[i] + " → " + path[i + 1] + " (" + edges[path[i]][path[i + 1]] + ")";
            reported.insert(path[i]);
        }
        found << "folders include each other: " + steps.join("; ");
    }
    return found;
}
