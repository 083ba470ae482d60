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

// One character in any of the forms HTML or a JSON text may write it in: as itself, as a
// numeric entity, as a named entity, as a \u escape (or the two of a surrogate pair).
QString anyForm(char32_t c, bool ignoreCase)
{
    const QString hex = QString::number(quint32(c), 16);
    const QString itself = QRegularExpression::escape(QString::fromUcs4(&c, 1));
    QStringList forms{ignoreCase ? QStringLiteral("(?i:%1)").arg(itself) : itself,
                      QStringLiteral("&#0*%1;").arg(quint32(c)), QStringLiteral("(?i:&#x0*%1;)").arg(hex)};
    if (c <= 0xFFFF) {
        forms << QStringLiteral("(?i:\\\\+u0*%1)").arg(hex);
    } else {
        const char16_t high = char16_t(0xD800 + ((c - 0x10000) >> 10)), low = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        forms << QStringLiteral("(?i:\\\\+u%1\\\\+u%2)").arg(QString::number(high, 16), QString::number(low, 16));
    }
    static const QHash<char32_t, QString> named{{U'&', QStringLiteral("&amp;")},  {U'<', QStringLiteral("&lt;")},
                                                {U'>', QStringLiteral("&gt;")},   {U'"', QStringLiteral("&quot;")},
                                                {U'\'', QStringLiteral("&apos;")}, {U'\u00a0', QStringLiteral("&nbsp;")}};
    if (named.contains(c))
        forms << QStringLiteral("(?i:%1)").arg(named.value(c));
    return QStringLiteral("(?:") + forms.join(u'|') + u')';
}

QString anyForms(const QString &text, bool ignoreCase)
{
    QString pattern;
    for (const char32_t c : text.toUcs4())
        pattern += anyForm(c, ignoreCase);
    return pattern;
}

// The field names, their quotes and separators as an escaping echo writes them.
const QRegularExpression &escapedFieldRule()
{
    static const QRegularExpression rule = [] {
        const QString dash = QStringLiteral("(?:") + anyForm(U'_', false) + u'|' + anyForm(U'-', false) + QStringLiteral(")?");
        const QString names = QStringLiteral("(?:") + anyForms(QStringLiteral("password"), true) + u'|' +
                              anyForms(QStringLiteral("secret"), true) + dash + anyForms(QStringLiteral("key"), true) +
                              u'|' + QStringLiteral("(?:") + anyForms(QStringLiteral("set"), true) + dash +
                              QStringLiteral(")?") + anyForms(QStringLiteral("cookie"), true) + u')';
        const QString quote = QStringLiteral("(?:\\\\*") + anyForm(U'"', false) + u')';
        const QString separator = QStringLiteral("(?:") + anyForm(U':', false) + u'|' + anyForm(U'=', false) + u')';
        return rx(QStringLiteral("(?<key>(?<![\\w.-])%1?%2%1?[\\h]*%3[\\h]*)(?<value>%1.*?%1|[^,;&}\\]\\h\\v\"'<\\\\]+)")
                      .arg(quote, names, separator));
    }();
    return rule;
}

// The rules above already rewrote the plain forms; this one takes what they left escaped.
QString escapedFieldsOut(const QString &text)
{
    static const QRegularExpression escape = rx(R"(&#|\\u)", true);
    QString out;
    qsizetype at = 0;
    for (QRegularExpressionMatchIterator it = escapedFieldRule().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (!match.captured(u"key").contains(escape))
            continue;
        out += text.mid(at, match.capturedStart() - at) + match.captured(u"key") + mark;
        at = match.capturedEnd();
    }
    return at == 0 ? text : out + text.mid(at);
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

// The same values in every escaped form, for what the literal forms miss.
QHash<SafeText::Secrets, QList<QRegularExpression>> &escapedSecrets()
{
    static QHash<SafeText::Secrets, QList<QRegularExpression>> known;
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
    QList<QRegularExpression> escaped;
    for (const QString &value : values) {
        if (value.size() >= shortestLiteralSecret) {
            forms << secretForms(value);
            escaped << rx(anyForms(value, false));
        }
    }
    escapedSecrets().insert(source, escaped);
    // Longer forms first, so one that holds another is replaced whole.
    std::sort(forms.begin(), forms.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    secrets().insert(source, forms);
}

// Before the address rules: those would change a secret that looks like an address.
QString SafeText::_secretsOut(QString text)
{
    for (const Rule &rule : secretRules())
        text.replace(rule.pattern, rule.replacement);
    text = escapedFieldsOut(text);
    for (const QStringList &forms : std::as_const(secrets())) {
        for (const QString &form : forms)
            text.replace(form, mark);
    }
    for (const QList<QRegularExpression> &patterns : std::as_const(escapedSecrets())) {
        for (const QRegularExpression &pattern : patterns)
            text.replace(pattern, mark);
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
    escapedSecrets().clear();
}
