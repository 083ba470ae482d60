#include "core/SafeText.h"

#include "core/CloudUrl.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace {

const QString mark = QStringLiteral("•••");

// Without Unicode properties \w and \b stay ASCII, as the rules want; \s would too,
// so white space is spelled [\h\v], which PCRE matches for every Unicode blank.
struct Rule {
    QRegularExpression pattern;
    QString replacement;
};

QRegularExpression rx(const QString &pattern, bool ignoreCase = false)
{
    QRegularExpression re(pattern,
                          ignoreCase ? QRegularExpression::CaseInsensitiveOption : QRegularExpression::NoPatternOption);
    Q_ASSERT(re.isValid());
    return re;
}

QRegularExpression rx(const char *pattern, bool ignoreCase = false) { return rx(QString::fromLatin1(pattern), ignoreCase); }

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

// The fields that carry a secret, in the shapes a server's error page may echo them:
// JSON (also inside a JSON text or HTML-escaped), form fields and headers.
const QString secretNames = QStringLiteral("(password|secret[_-]?key|set-cookie|cookie)");

const QList<Rule> &secretRules()
{
    const auto named = [](const char *pattern) { return rx(QString::fromLatin1(pattern).arg(secretNames), true); };
    static const QList<Rule> list = {
        {named(R"("%1"[\h\v]*:[\h\v]*(?:"(?:[^"\\]|\\.)*"|[^,}\]\h\v]+))"), QStringLiteral("\"\\1\":\"") + mark + "\""},
        {named(R"(\\"%1\\"[\h\v]*:[\h\v]*(?:\\".*?\\"|[^,}\]\h\v\\]+))"),
         QStringLiteral("\\\"\\1\\\":\\\"") + mark + "\\\""},
        {named(R"(&quot;%1&quot;[\h\v]*:[\h\v]*(?:&quot;.*?&quot;|[^,}\]\h\v&]+))"),
         QStringLiteral("&quot;\\1&quot;:&quot;") + mark + "&quot;"},
        {named(R"((?<![\w.-])%1[\h]*:[\h]*[^\r\n]*)"), QStringLiteral("\\1: ") + mark},
        {named(R"((?<![\w.-])%1=[^&\h\v"'<>]*)"), QStringLiteral("\\1=") + mark},
    };
    return list;
}

constexpr qsizetype shortestLiteralSecret = 6;

// A secret as it is and as a form body or a JSON text writes it.
QStringList secretForms(const QString &value)
{
    const QString percent = QString::fromLatin1(QUrl::toPercentEncoding(value));
    const QString json = QString(value).replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\""));
    QStringList forms{value, percent, QString(percent).replace(QLatin1String("%20"), QLatin1String("+")), json};
    forms.removeDuplicates();
    return forms;
}

QHash<SafeText::Secrets, QStringList> &secrets()
{
    static QHash<SafeText::Secrets, QStringList> known;
    return known;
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
    QString out = _secretsOut(text);
    for (const Rule &rule : rules())
        out.replace(rule.pattern, rule.replacement);
    return _hostsOut(std::move(out));
}

QString SafeText::server(const QString &text)
{
    if (text.isEmpty())
        return text;
    static const QRegularExpression uriField = rx(R"(\buri[\h\v]*=[\h\v]*[^\h\v,;)]+)", true);
    QString out = _secretsOut(text);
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

void SafeText::setSecrets(Secrets source, const QStringList &values)
{
    QStringList forms;
    for (const QString &value : values) {
        if (value.size() >= shortestLiteralSecret)
            forms << secretForms(value);
    }
    // Longer forms first, so one that holds another is replaced whole.
    std::sort(forms.begin(), forms.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    secrets().insert(source, forms);
}

// Before the address rules: those would change a secret that looks like an address.
QString SafeText::_secretsOut(QString text)
{
    for (const Rule &rule : secretRules())
        text.replace(rule.pattern, rule.replacement);
    for (const QStringList &forms : std::as_const(secrets())) {
        for (const QString &form : forms)
            text.replace(form, mark);
    }
    return text;
}

QString SafeText::_hostsOut(QString text)
{
    for (const QString &host : hosts())
        text.replace(host, mark, Qt::CaseInsensitive);
    return text;
}

void SafeText::resetForTest()
{
    hosts() = initialHosts();
    secrets().clear();
}
