/*
 * Collects mouse strokes into a list shared with its owner and paints them inside a rounded frame.
 * A press starts a stroke and moves extend it; both repaint and emit drawn(). The hint shows only
 * while the list is empty.
 */
#include "ui/pages/service/SignPad.h"

#include "core/L.h"
#include "ui_kit/C.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/T.h"
#include "ui_kit/TextPainter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

// strokes_ and painter_ hold the same list, so an added point is in the next paint. The list must
// not be null.
SignPad::SignPad(std::shared_ptr<QList<SrvMedia::Stroke>> strokes, QWidget *parent)
    : QWidget(parent), strokes_(strokes), painter_(std::move(strokes))
{
    setObjectName(QStringLiteral("sign.pad"));
    setCursor(Qt::CrossCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    QelTheme::follow(this, [this] { update(); });
}

void SignPad::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    // The clip keeps ink inside the rounded corners and is lifted before the frame is drawn.
    p.save();
    p.setClipPath(shape);
    painter_.paint(p, size());
    p.restore();
    p.setPen(QPen(C::line(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    if (!strokes_->isEmpty())
        return;
    TextPainter hint;
    hint.text = L::t(QStringLiteral("srv.signHint"));
    hint.style = T::reg(13, C::muted());
    hint.alignment = Qt::AlignCenter;
    hint.direction = layoutDirection();
    const qreal height = hint.heightFor(width() - 32);
    // A hint 20 high in a pad of 200 starts at 90; one taller than the pad starts at 0.
    hint.paint(p, QRectF(16, (height < this->height() ? (this->height() - height) / 2 : 0), width() - 32, height));
}

void SignPad::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    strokes_->append(SrvMedia::Stroke{event->position()});
    update();
    emit drawn();
}

void SignPad::mouseMoveEvent(QMouseEvent *event)
{
    // A move event reports held buttons in buttons(), not button(). The empty check guards last().
    if (!(event->buttons() & Qt::LeftButton) || strokes_->isEmpty())
        return;
    strokes_->last().append(event->position());
    update();
    emit drawn();
}
