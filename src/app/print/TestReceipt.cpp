/*
 * Draws a sample receipt whose sizes all derive from the printer's width in dots. draw() takes its
 * text from lines(), works out the image height from the number of lines, then moves a baseline
 * down the page from the title to the closing rule. The pixels are copied into the returned
 * Capture.
 */
#include "print/TestReceipt.h"

#include "core/Clock.h"
#include "core/Fmt.h"
#include "core/L.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

const QString sampleKey = QStringLiteral("set.testSample");

// Falls back to the key itself when no text is found, so the sample line is not blank.
QString arabicSample() { return L::textsOf(sampleKey, false).value(0, sampleKey); }

QFont fontOf(double size, bool bold)
{
    QFont font;
    font.setStyleHint(QFont::SansSerif);
    // Qt refuses a pixel size of zero or less, so very narrow widths still get one pixel.
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setBold(bold);
    return font;
}

// One centred line with its alphabetic baseline on y; shrunk to at most two
// thirds of its size to fit, then cut with an ellipsis.
void drawLine(QPainter &painter, int width, double y, const QString &text, double size, bool bold, bool rightToLeft)
{
    // Leaves 12 dots free on each side, the same margin as the rules.
    const double room = width - 24;
    QFont font = fontOf(size, bold);
    double textWidth = QFontMetricsF(font).horizontalAdvance(text);
    QString shown = text;
    if (textWidth > room) {
        // With 552 dots of room, a 660-dot text is scaled by about 0.84; one of 1104 dots would
        // need 0.5, so it stops at two thirds and is cut. The width is measured again because
        // centring needs the text actually shown.
        font = fontOf(size * std::clamp(room / textWidth, 2.0 / 3.0, 1.0), bold);
        const QFontMetricsF metrics(font);
        shown = metrics.elidedText(text, Qt::ElideRight, room);
        textWidth = metrics.horizontalAdvance(shown);
    }
    painter.setFont(font);
    painter.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    painter.drawText(QPointF((width - textWidth) / 2, y), shown);
}

void drawRule(QPainter &painter, int width, double y) { painter.drawLine(QPointF(12, y), QPointF(width - 12, y)); }

}

QStringList TestReceipt::lines(int widthDots, const QString &printerName, int copies, const QDateTime &time)
{
    // Any width other than 576 dots is reported as 58 mm paper.
    return {
        L::f("set.testPrinter", {printerName}),
        L::f("set.testPaper", {widthDots == 576 ? 80 : 58, widthDots}),
        L::f("set.testCopies", {copies}),
        Fmt::slashDayTime(time),
        arabicSample(),
        QStringLiteral("ABCDEFG abcdefg 0123456789"),
    };
}

QCoro::Task<Capture> TestReceipt::draw(int widthDots, QString printerName, int copies)
{
    const int w = widthDots;
    const QStringList body = lines(w, printerName, copies, Clock::now());
    const double title = w / 12.0, titleStep = 1.6 * title;
    const double size = w / 17.0, step = 1.55 * size;
    // One step more than the body has lines leaves space for the lower rule. At 576 dots with six
    // lines this is 24 + 76.8 + 7 * 52.5 + 8, cut to 476.
    const int h = int(std::floor(24 + titleStep + (body.size() + 1) * step + 8));

    QImage image(std::max(w, 1), std::max(h, 1), QImage::Format_RGBA8888);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read below.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 2));
        const bool arabicUi = L::dir() == Qt::RightToLeft;
        double y = 12 + titleStep;
        drawLine(painter, w, y, L::t("set.testTitle"), title, true, arabicUi);
        drawRule(painter, w, y + 0.4 * step);
        for (const QString &line : body) {
            y += step;
            // The Arabic sample is laid out right to left even when the interface is not.
            drawLine(painter, w, y, line, size, false, arabicUi || line == arabicSample());
        }
        drawRule(painter, w, y + 0.6 * step);
    }
    // At four bytes a pixel QImage rows have no padding, so the buffer is a plain width * height *
    // 4 block. QByteArray copies it, as the image dies with this coroutine.
    co_return Capture{QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()), image.width(),
                      image.height()};
}
