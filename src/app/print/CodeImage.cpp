/*
 * Turns an element's text into a data URI holding a QR code or a Code 128 barcode. For QR, the
 * text is packed in the tightest mode that fits it, encoded once under each of the eight masks,
 * scored, and the winner is drawn as PNG. For Code 128, the text becomes a list of symbol values,
 * which index the width table and are drawn as SVG bars. Text that cannot be coded yields an empty
 * result at the first step, and each later step passes that on.
 */
#include "print/CodeImage.h"

#include "print/NetFormat.h"

#include <qrcodegen.hpp>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>

using qrcodegen::QrCode;
using qrcodegen::QrSegment;

namespace {

// Bar and space widths of every Code 128 value (ISO/IEC 15417), bar first;
// the stop symbol carries its final bar.
constexpr const char *code128Widths[] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

// These are symbol values and also indexes into the width table: 104 and 105 open a code in set B
// or C, 100 and 99 switch sets midway.
constexpr int startB = 104;
constexpr int startC = 105;
constexpr int toB = 100;
constexpr int toC = 99;
constexpr int stop = 106;
constexpr int barHeight = 60;

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

int digitsAt(const QString &text, qsizetype at)
{
    int count = 0;
    while (at + count < text.size() && isDigit(text[at + count]))
        ++count;
    return count;
}

QString svgEscape(const QString &text)
{
    QString out;
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += u"&amp;"; break;
        case '<': out += u"&lt;"; break;
        case '>': out += u"&gt;"; break;
        case '"': out += u"&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Lower-case letters fall outside this mode, so "Ab" is sent as bytes while "AB" qualifies.
bool isAlphanumericMode(const QString &text)
{
    static const QString extra = QStringLiteral(" $%*+-./:");
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return isDigit(c) || (c >= u'A' && c <= u'Z') || extra.contains(c); });
}

// A run costs 3 on reaching five equal modules and 1 for each one after, so seven in a row cost 3
// + 1 + 1 = 5.
int runPenalty(const ModuleMatrix &m, bool alongRows)
{
    const int n = int(m.size());
    int penalty = 0;
    for (int i = 0; i < n; ++i) {
        int run = 0;
        bool last = false;
        for (int j = 0; j < n; ++j) {
            const bool v = alongRows ? m[i][j] : m[j][i];
            run = j > 0 && v == last ? run + 1 : 1;
            last = v;
            if (run == 5)
                penalty += 3;
            else if (run > 5)
                penalty += 1;
        }
    }
    return penalty;
}

// Blocks may overlap: a 3 by 3 area of one colour holds four 2 by 2 blocks and costs 12.
int blockPenalty(const ModuleMatrix &m)
{
    const int n = int(m.size());
    int penalty = 0;
    for (int y = 0; y + 1 < n; ++y)
        for (int x = 0; x + 1 < n; ++x) {
            const bool v = m[y][x];
            if (m[y][x + 1] == v && m[y + 1][x] == v && m[y + 1][x + 1] == v)
                penalty += 3;
        }
    return penalty;
}

// Looks for the 1:1:3:1:1 finder proportions with four light modules on one side, which a scanner
// could take for a corner mark. Windows lie wholly inside the matrix, so the quiet zone does not
// count.
int finderPenalty(const ModuleMatrix &m, bool alongRows)
{
    static constexpr bool darkFirst[11] = {true, false, true, true, true, false, true, false, false, false, false};
    static constexpr bool lightFirst[11] = {false, false, false, false, true, false, true, true, true, false, true};
    const int n = int(m.size());
    int penalty = 0;
    for (int i = 0; i < n; ++i)
        for (int start = 0; start + 11 <= n; ++start) {
            bool matchDark = true;
            bool matchLight = true;
            for (int k = 0; k < 11; ++k) {
                const bool v = alongRows ? m[i][start + k] : m[start + k][i];
                matchDark = matchDark && v == darkFirst[k];
                matchLight = matchLight && v == lightFirst[k];
            }
            if (matchDark || matchLight)
                penalty += 40;
        }
    return penalty;
}

int balancePenalty(const ModuleMatrix &m)
{
    const int n = int(m.size());
    int dark = 0;
    for (const QList<bool> &row : m)
        dark += int(std::count(row.begin(), row.end(), true));
    // The dark share is cut down to a step of 5 percent, then measured against 50 and 45,
    // whichever is nearer. With 62 percent dark, p is 12, the distances are 2 and 3 steps, and the
    // penalty is 20; 47 percent gives p = 9 and no penalty.
    const int p = int(double(dark) / (double(n) * n) * 100 / 5);
    return 10 * std::min(std::abs(5 * p - 50) / 5, std::abs(5 * p - 45) / 5);
}

ModuleMatrix modulesOf(const QrCode &code)
{
    const int n = code.getSize();
    ModuleMatrix m(n, QList<bool>(n, false));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            m[y][x] = code.getModule(x, y);
    return m;
}

}

QString CodeImage::forElement(const QString &type, const QString &value, const QString &format)
{
    const QString kind = type.toLower();
    if (kind == u"qr")
        return qrDataUri(value);
    if (kind == u"barcode")
        return code128DataUri(value, !format.toLower().contains(u"notext"));
    return {};
}

// Tries the modes from densest to loosest. The digit test also holds for an empty text, which
// qrModules turns away beforehand.
std::vector<QrSegment> CodeImage::_payload(const QString &text)
{
    if (std::all_of(text.begin(), text.end(), isDigit))
        return {QrSegment::makeNumeric(text.toLatin1().constData())};
    if (isAlphanumericMode(text))
        return {QrSegment::makeAlphanumeric(text.toLatin1().constData())};
    // Characters below 256 take one byte each as Latin-1, so "é" is one byte; a single character
    // beyond that range switches the whole text to UTF-8.
    const bool latin1 = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 256; });
    const QByteArray bytes = latin1 ? text.toLatin1() : text.toUtf8();
    return {QrSegment::makeBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()))};
}

int CodeImage::_score(const ModuleMatrix &modules)
{
    return runPenalty(modules, true) + runPenalty(modules, false) + blockPenalty(modules)
        + finderPenalty(modules, true) + finderPenalty(modules, false) + balancePenalty(modules);
}

ModuleMatrix CodeImage::qrModules(const QString &text)
{
    if (text.isEmpty())
        return {};
    try {
        const std::vector<QrSegment> segments = _payload(text);
        std::optional<QrCode> best;
        int bestScore = std::numeric_limits<int>::max();
        for (int mask = 0; mask < 8; ++mask) {
            // The last argument stops the library from raising the error correction level when
            // there is room, so it stays at medium. The version depends on the data and not on the
            // mask, so all eight candidates have the same size.
            QrCode code = QrCode::encodeSegments(segments, QrCode::Ecc::MEDIUM, QrCode::MIN_VERSION,
                                                 QrCode::MAX_VERSION, mask, false);
            const int score = _score(modulesOf(code));
            // The strict comparison keeps the lowest mask number on a tie.
            if (score < bestScore) {
                bestScore = score;
                best.emplace(std::move(code));
            }
        }
        // The margin is added only after scoring, since its light modules would change the
        // penalties.
        return ModulePng::withQuietZone(*best);
    } catch (const qrcodegen::data_too_long &) {
        return {};
    }
}

QString CodeImage::qrDataUri(const QString &text)
{
    const ModuleMatrix modules = qrModules(text);
    if (modules.isEmpty())
        return {};
    const QByteArray png = ModulePng::encode(modules);
    return png.isEmpty() ? QString() : ModulePng::dataUri(png);
}

// Mixes set B, one character a symbol, with set C, two digits a symbol. "A1234567" gives 104, 33,
// 99, 12, 34, 56, 100, 23, followed by the check and stop values.
QList<int> CodeImage::code128Values(const QString &text)
{
    if (text.isEmpty()
        || std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 32 || c.unicode() > 126; }))
        return {};
    // Starting in C costs no extra symbol, so four leading digits already pay off.
    const bool startInC = digitsAt(text, 0) >= 4;
    QList<int> values{startInC ? startC : startB};
    bool inC = startInC;
    qsizetype at = 0;
    while (at < text.size()) {
        if (inC) {
            if (digitsAt(text, at) >= 2) {
                values.append(text.mid(at, 2).toInt());
                at += 2;
            } else {
                // Set C cannot hold a single digit or a letter, so the same position is read again
                // in set B.
                values.append(toB);
                inC = false;
            }
        } else if (digitsAt(text, at) >= 6) {
            // Midway a switch costs a symbol, and often another to return, so it waits for six
            // digits: three pairs plus two switches make five symbols instead of six.
            values.append(toC);
            inC = true;
        } else {
            values.append(text[at].unicode() - 32);
            ++at;
        }
    }
    // The start value counts once and each later value is multiplied by its position. "AB" gives
    // 104 + 1 * 33 + 2 * 34 = 205, and 205 % 103 = 102.
    int check = values[0];
    for (qsizetype position = 1; position < values.size(); ++position)
        check += int(position) * values[position];
    values.append(check % 103);
    values.append(stop);
    return values;
}

QString CodeImage::code128Svg(const QString &text, bool showText)
{
    const QList<int> values = code128Values(text);
    if (values.isEmpty())
        return {};
    QString bars;
    int x = 0;
    for (int value : values) {
        const char *widths = code128Widths[value];
        for (int k = 0; widths[k]; ++k) {
            const int width = widths[k] - '0';
            // Widths alternate from a bar, so even places are drawn and odd ones only move x on.
            // Ordinary symbols are 11 units wide and the stop 13, so "AB" with its five symbols
            // spans 57.
            if (k % 2 == 0)
                bars += QStringLiteral("<rect x=\"%1\" y=\"0\" width=\"%2\" height=\"%3\" fill=\"#000\"/>")
                            .arg(x)
                            .arg(width)
                            .arg(barHeight);
            x += width;
        }
    }
    // The caption needs 16 units below the 60 unit bars; its baseline sits at 73.
    const int height = showText ? 76 : 60;
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %2\" "
                                 "preserveAspectRatio=\"none\" shape-rendering=\"crispEdges\">"
                                 "<rect x=\"0\" y=\"0\" width=\"%1\" height=\"%2\" fill=\"#fff\"/>")
                      .arg(x)
                      .arg(height);
    svg += bars;
    // The caption is joined on rather than filled in through arg, so a "%1" in the text stays as
    // written.
    if (showText)
        svg += QStringLiteral("<text x=\"") + net_format::netNum(x / 2.0)
            + QStringLiteral("\" y=\"73\" font-family=\"monospace\" font-size=\"13\" text-anchor=\"middle\" "
                             "fill=\"#000\">")
            + svgEscape(text) + QStringLiteral("</text>");
    return svg + QStringLiteral("</svg>");
}

QString CodeImage::code128DataUri(const QString &text, bool showText)
{
    const QString svg = code128Svg(text, showText);
    if (svg.isEmpty())
        return {};
    return QStringLiteral("data:image/svg+xml;base64,") + QString::fromLatin1(svg.toUtf8().toBase64());
}
