#include "ui/FitText.h"

#include "ui_kit/TextScale.h"

#include <QPainter>

namespace {

// Fonts do not scale exactly with their size: a few steps make up the rest.
constexpr int fitSteps = 8;
constexpr qreal stepDown = 0.96;

void scaleText(TextPainter &text, qreal scale)
{
    text.style = TextScale::by(text.style, scale);
}

}

FitText::FitText(const QString &text, const Look &look, QWidget *parent) : IcText(text, look, parent)
{
    setMaxLines(1);
    setElide(false);
}

TextPainter FitText::fitted() const
{
    TextPainter text = painter();
    const qreal room = contentsRect().width();
    const qreal natural = text.naturalSize().width();
    if (room <= 0 || natural <= room)
        return text;
    scaleText(text, room / natural);
    for (int step = 0; step < fitSteps && text.naturalSize().width() > room; ++step)
        scaleText(text, stepDown);
    return text;
}

// The figure gives up width before it clips: its layout may make it narrower than its text.
QSize FitText::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    return QSize(0, int(painter().lineHeight())).grownBy(m);
}

void FitText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    fitted().paint(p, contentsRect());
}
