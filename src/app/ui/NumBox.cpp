/*
 * Wraps a frameless line edit in a painted frame and limits what can be typed into it. Each
 * keystroke goes through the validator, which asks NumText and then the owner's check; a change by
 * the user is passed on as edited. The frame follows the editor's focus through an event filter.
 * Read-only boxes also refit their font when the text, the width or the theme changes.
 */
#include "ui/NumBox.h"

#include "core/NumText.h"
#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/T.h"
#include "ui_kit/TextScale.h"
#include "ui_kit/WidgetLook.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QFontMetricsF>
#include <QPainter>
#include <QValidator>

#include <cmath>

namespace {

// Accepts what reads as a number of the field (or could, once more digits are
// typed); the value must also pass the owner's check.
class AmountValidator : public QValidator {
public:
    // The check is held by reference to the box's own member, so one given later through
    // setAccepts applies without a new validator.
    AmountValidator(int decimals, const std::function<bool(double)> &accepts, QObject *parent)
        : QValidator(parent), decimals_(decimals), accepts_(accepts)
    {
    }

    State validate(QString &input, int &) const override
    {
        // Lets the user clear the field before typing another figure.
        if (input.isEmpty())
            return Intermediate;
        // Invalid makes the line edit drop the keystroke. Without an owner's check, a readable
        // number is enough.
        if (const std::optional<double> value = NumText::read(input, decimals_))
            return !accepts_ || accepts_(*value) ? Acceptable : Invalid;
        // A group under way may lack up to three digits. Where the comma groups, "1," needs three
        // to become 1,000, "1,2" needs two and "1,23" one. The owner's check is not asked about
        // such unfinished text.
        for (const char *more : {"0", "00", "000"})
            if (NumText::read(input + QLatin1String(more), decimals_))
                return Intermediate;
        return Invalid;
    }

private:
    int decimals_;
    const std::function<bool(double)> &accepts_;
};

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
    line_->setValidator(new AmountValidator(look.decimals, accepts_, line_));
    // textEdited is raised for the user's changes and not for setText, so filling the box from
    // code does not raise edited.
    connect(line_, &QLineEdit::textEdited, this, &NumBox::edited);
    setFocusProxy(line_);
    // The frame is painted by this widget but its colour depends on the editor's focus, whose
    // change alone would not repaint it.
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
    // Setting an equal text would still move the caret to the end, in the way of someone typing in
    // the middle.
    if (text != line_->text())
        line_->setText(text);
    fitText();
}

void NumBox::setAccepts(std::function<bool(double)> accepts)
{
    accepts_ = std::move(accepts);
}

void NumBox::fitText()
{
    if (!look_.readOnly)
        return;
    // Starts from the full size each time, so a figure shrunk earlier grows back when there is
    // room.
    TextStyle style = T::reg(look_.fontSize);
    const qreal room = line_->contentsRect().width() - 6;
    const qreal natural = QFontMetricsF(style.font).horizontalAdvance(line_->text());
    // With room 90 and a natural width of 120 the factor is 0.75 times 0.96, or 0.72; the 0.96
    // leaves a little slack. The room is zero or less while the box is very narrow, and the full
    // size is kept then.
    if (room > 0 && natural > room)
        style = TextScale::by(style, room / natural * 0.96);
    line_->setFont(style.font);
}

void NumBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitText();
}

void NumBox::restyle()
{
    const TextStyle text = T::reg(look_.fontSize);
    line_->setFont(text.font);
    // Must follow the full-size font set above, which would otherwise undo the shrinking of a
    // read-only box.
    fitText();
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
