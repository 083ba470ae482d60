#include "core/NumText.h"

#include <QRegularExpression>

QString NumText::normalize(const QString &text)
{
    const QString trimmed = text.trimmed();
    QString out;
    out.reserve(trimmed.size());
    for (const QChar c : trimmed) {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            out += c;
        else if (u >= 0x0660 && u <= 0x0669)
            out += QChar('0' + (u - 0x0660));
        else if (u >= 0x06F0 && u <= 0x06F9)
            out += QChar('0' + (u - 0x06F0));
        else if (u == ',' || u == '.' || u == 0x066B)
            out += '.';
        else if (u == '-')
            out += c;
    }
    return out;
}

double NumText::parse(const QString &text)
{
    static const QRegularExpression number(QStringLiteral(R"(^-?(\d+\.?\d*|\.\d+)$)"));
    const QString n = normalize(text);
    if (!number.match(n).hasMatch())
        return 0;
    return n.toDouble();
}
