#include "ui/AlertBox.h"

#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"
#include "ui_kit/TextBlock.h"

#include <QPainter>
#include <QVBoxLayout>

AlertBox::AlertBox(const QString &text, QWidget *parent)
    : QWidget(parent), line_(new TextBlock({}, [] { return T::reg(13, C::danger()); }, this))
{
    setObjectName(QStringLiteral("alert"));
    line_->setIcon(Sym::error);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->addWidget(line_);
    setText(text);
    QelTheme::follow(this, [this] { update(); });
}

QString AlertBox::text() const { return line_->text(); }

void AlertBox::setText(const QString &text)
{
    line_->setText(text);
    setVisible(!text.isEmpty());
}

void AlertBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = CardShape{10}.path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    p.fillPath(shape, C::dangerSoft());
    QColor border = C::danger();
    border.setAlphaF(0.5f);
    p.setPen(QPen(border, 1));
    p.drawPath(shape);
}
