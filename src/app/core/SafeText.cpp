#include "core/SafeText.h"

#include "core/CloudUrl.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace {

const QString mark = QStringLiteral("•••");

// Without Unicode properties \w and \b stay ASCII, as the rules want; \s would too,
// so white space is spelled [\h\v], which PCRE matches for every Unicode blank.
struct Rule {
    QRegularExpression pattern;
    QString replacement;
};

QRegularExpression rx(const char *pattern, bool ignoreCase = false)
{
    QRegularExpression re(QString::fromLatin1(pattern),
                          ignoreCase ? QRegularExpression::CaseInsensitiveOption : QRegularExpression::NoPatternOption);
    Q_ASSERT(re.isValid());
    return re;
}

const QList<Rule> &rules()
{
    static const QList<Rule> list = {
        {rx(R"(\b[a-zA-Z][a-zA-Z0-9+.\-]*://[^\h\v'"<>)\]]+)"), mark},
        {rx(R"(\b(address|port|uri|host)[\h\v]*=[\h\v]*[^\h\v,;)]+)", true), QStringLiteral("\\1 = ") + mark},
        {rx(R"(host lookup:[\h\v]*'[^']*'?)", true), QStringLiteral("host lookup: '") + mark + "'"},
        {rx(R"((?<![\w.])(?:\d{1,3}\.){3}\d{1,3}(?::\d{1,5})?(?![\w.]))"), mark},
        {rx(R"(\[[0-9a-fA-F:]*:[0-9a-fA-F:]*\](?::\d{1,5})?)"), mark},
        {rx(R"((?<![\w:])(?:[0-9a-fA-F]{1,4}:){7}[0-9a-fA-F]{1,4}(?![\w:]))"), mark},
        {rx(R"((?<![\w:])(?:[0-9a-fA-F]{1,4}:){1,6}:(?:[0-9a-fA-F]{1,4}(?::[0-9a-fA-F]{1,4}){0,5})?(?![\w:]))"), mark},
        {rx(R"((?<![\w:])::(?:[0-9a-fA-F]{1,4}(?::[0-9a-fA-F]{1,4}){0,6})(?![\w:]))"), mark},
    };
    return list;
}

QStringList initialHosts() { return {QUrl(CloudUrl::text()).host().toLower()}; }

QStringList &hosts()
{
    static QStringList known = initialHosts();
    return known;
}

}

QString SafeText::clean(const QString &text)
{
    if (text.isEmpty())
        return text;
    QString out = text;
    for (const Rule &rule : rules())
        out.replace(rule.pattern, rule.replacement);
    return _hostsOut(std::move(out));
}

QString SafeText::server(const QString &text)
{
    if (text.isEmpty())
        return text;
    static const QRegularExpression uriField = rx(R"(\buri[\h\v]*=[\h\v]*[^\h\v,;)]+)", true);
    QString out = text;
    out.replace(rules().first().pattern, mark);
    out.replace(uriField, QStringLiteral("uri = ") + mark);
    return _hostsOut(std::move(out));
}

void SafeText::addHost(const QString &host)
{
    const QString h = host.trimmed().toLower();
    if (h.size() > 2 && !hosts().contains(h))
        hosts().append(h);
}

QString SafeText::_hostsOut(QString text)
{
    for (const QString &host : hosts())
        text.replace(host, mark, Qt::CaseInsensitive);
    return text;
}

void SafeText::resetForTest() { hosts() = initialHosts(); }
