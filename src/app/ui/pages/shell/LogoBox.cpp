/*
 * Paints the mark centred on a white rounded square of fixed size, and repaints when QelTheme
 * reports a change.
 */
#include "ui/pages/shell/LogoBox.h"

#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/QelMarkPainter.h"
#include "ui_kit/QelTheme.h"

#include <QPainter>

LogoBox::LogoBox(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("login.logo"));
    setFixedSize(side, side);
    QelTheme::follow(this, [this] { update(); });
}

void LogoBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(CardShape{12}.path(QRectF(rect())), C::white());
    // In the 44 pixel box this leaves a mark 28 high; its width follows from the design's
    // proportions, so it is not stretched.
    const qreal inset = 8;
    const qreal markHeight = height() - 2 * inset;
    const qreal markWidth = markHeight * QelMarkPainter::designWidth / QelMarkPainter::designHeight;
    const QRectF box((width() - markWidth) / 2, inset, markWidth, markHeight);
    QelMarkPainter(1, C::accent()).paint(p, box);
}
