#include "ui/NumBox.h"

#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/T.h"
#include "ui_kit/WidgetLook.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>

#include <cmath>

namespace {

// Western and Arabic-Indic digits, with one decimal separator of either kind.
const QRegularExpression &amountPattern()
{
    static const QRegularExpression pattern(QString::fromUtf8("^[0-9\u0660-\u0669\u06F0-\u06F9]*[.,\u066B]?[0-9\u0660-\u0669\u06F0-\u06F9]*$"));
    return pattern;
}

}

NumBox::NumBox(const QString &id, const Look &look, QWidget *parent)
    : QWidget(parent), look_(look), line_(new QLineEdit(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->addWidget(line_);
    line_->setObjectName(id);
    line_->setFrame(false);
    line_->setPlaceholderText(look.hint);
    line_->setReadOnly(look.readOnly);
    line_->setLayoutDirection(Qt::LeftToRight);
    line_->setAlignment(look.centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    line_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    line_->setValidator(new QRegularExpressionValidator(amountPattern(), line_));
    connect(line_, &QLineEdit::textEdited, this, &NumBox::edited);
    setFocusProxy(line_);
    line_->installEventFilter(this);
    setFixedHeight(int(std::ceil(look.height)));
    if (look.width)
        setFixedWidth(int(std::ceil(*look.width)));
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    restyle();
    QelTheme::follow(this, [this] { restyle(); });
}

QString NumBox::text() const { return line_->text(); }

void NumBox::setText(const QString &text)
{
    if (text != line_->text())
        line_->setText(text);
}

void NumBox::restyle()
{
    const TextStyle text = T::reg(look_.fontSize);
    line_->setFont(text.font);
    line_->setPalette(WidgetLook::editor(line_->palette(), text.color, C::muted()));
    update();
}

void NumBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = CardShape{9}.path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    p.fillPath(shape, look_.readOnly ? C::bg() : C::coat());
    p.setPen(QPen(line_->hasFocus() ? C::accent() : C::line(), 1));
    p.drawPath(shape);
}

bool NumBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == line_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}
