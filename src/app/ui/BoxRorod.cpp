#include "ui/BoxRorod.h"

#include "ui/Glyph.h"
#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/F.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/T.h"
#include "ui_kit/TextPainter.h"
#include "ui_kit/WidgetLook.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QProxyStyle>
#include <QTextBlock>

#include <cmath>

namespace {

constexpr int boxRorodSide = 12;
constexpr qreal iconSide = 20;
constexpr qreal boxRorodRadius = 12;

// Hidden text shows "•" whatever the platform's style would pick.
class DotStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return 0x2022;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QStyle *dotStyle()
{
    static DotStyle *style = new DotStyle;
    return style;
}

Qt::InputMethodHints hintsOf(Keyboard kind)
{
    switch (kind) {
    case Keyboard::number:
        return Qt::ImhFormattedNumbersOnly;
    case Keyboard::phone:
        return Qt::ImhDialableCharactersOnly;
    case Keyboard::email:
        return Qt::ImhEmailCharactersOnly;
    case Keyboard::url:
        return Qt::ImhUrlCharactersOnly;
    case Keyboard::text:
    case Keyboard::multiline:
        break;
    }
    return Qt::ImhNone;
}

}

BoxRorod::BoxRorod(const QString &id, const Look &look, QWidget *parent) : QWidget(parent), look_(look)
{
    const GlyphLead hint = Glyph::lead(look.hint);
    icon_ = look.icon ? look.icon : hint.icon;
    const bool single = look.obscure || look.maxLines <= 1;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(boxRorodSide, 0, boxRorodSide, 0);
    row->setSpacing(8);
    if (icon_)
        row->addSpacing(int(iconSide));
    if (single) {
        line_ = new QLineEdit(this);
        line_->setFrame(false);
        line_->setPlaceholderText(hint.rest);
        if (look.obscure) {
            line_->setStyle(dotStyle());
            line_->setEchoMode(QLineEdit::Password);
        }
        if (look.maxLength)
            line_->setMaxLength(*look.maxLength);
        connect(line_, &QLineEdit::textEdited, this, &BoxRorod::edited);
        connect(line_, &QLineEdit::returnPressed, this, [this] { emit submitted(line_->text()); });
    } else {
        lines_ = new QPlainTextEdit(this);
        lines_->setFrameShape(QFrame::NoFrame);
        // The hint is painted by the box: the editor's own one ignores right to left.
        hint_ = hint.rest;
        lines_->setTabChangesFocus(true);
        connect(lines_, &QPlainTextEdit::textChanged, this, [this] {
            cutToMaxLength();
            update();
            if (!settingText_)
                emit edited(lines_->toPlainText());
        });
    }
    QWidget *edit = editor();
    edit->setObjectName(id);
    edit->setInputMethodHints(hintsOf(look.keyboard.value_or(single ? Keyboard::text : Keyboard::multiline)));
    if (look.ltr)
        edit->setLayoutDirection(Qt::LeftToRight);
    edit->setEnabled(look.enabled);
    edit->installEventFilter(this);
    if (lines_)
        alignLines();
    row->addWidget(edit, 1);
    setFocusProxy(edit);
    restyle();
    QelTheme::follow(this, [this] { restyle(); });
}

QWidget *BoxRorod::editor() const { return line_ ? static_cast<QWidget *>(line_) : lines_; }

QString BoxRorod::text() const { return line_ ? line_->text() : lines_->toPlainText(); }

void BoxRorod::setText(const QString &text)
{
    if (text == this->text())
        return;
    if (line_) {
        line_->setText(text);
        return;
    }
    settingText_ = true;
    lines_->setPlainText(text);
    lines_->moveCursor(QTextCursor::End);
    settingText_ = false;
}

void BoxRorod::cutToMaxLength()
{
    if (!look_.maxLength || lines_->toPlainText().size() <= *look_.maxLength)
        return;
    QTextCursor cursor = lines_->textCursor();
    cursor.setPosition(*look_.maxLength);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void BoxRorod::restyle()
{
    const TextStyle text = T::reg(14.5, look_.onDark ? C::onDeep() : C::ink());
    const QColor hint = look_.onDark ? C::onDeepMuted() : C::muted();
    QWidget *edit = editor();
    edit->setFont(text.font);
    edit->setPalette(WidgetLook::editor(edit->palette(), text.color, hint));
    if (lines_) {
        const int rows = std::max(1, look_.maxLines);
        const qreal lineH = QFontMetricsF(text.font).lineSpacing();
        setFixedHeight(int(std::ceil(std::max(look_.height, rows * lineH + 16))));
        lines_->document()->setDocumentMargin(4);
    } else {
        setFixedHeight(int(std::ceil(look_.height)));
    }
    update();
}

QRectF BoxRorod::iconBox() const
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal x = rtl ? width() - boxRorodSide - iconSide : boxRorodSide;
    const qreal y = lines_ ? boxRorodSide : (height() - iconSide) / 2;
    return {x, y, iconSide, iconSide};
}

void BoxRorod::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = CardShape{boxRorodRadius}.path(box);
    const bool focused = editor()->hasFocus();
    p.fillPath(shape, look_.onDark ? C::onDeepFill() : C::coat());
    const QColor border = focused ? (look_.onDark ? C::onDeep() : C::accent()) : (look_.onDark ? F::glassLine() : C::line());
    p.setPen(QPen(border, focused ? 1.5 : 1));
    p.drawPath(shape);
    if (lines_ && lines_->document()->isEmpty())
        paintHint(p);
    if (icon_) {
        const TextStyle glyph = T::symbol(iconSide, look_.onDark ? C::onDeepMuted() : C::muted());
        p.setFont(glyph.font);
        p.setPen(glyph.color);
        p.drawText(iconBox(), Qt::AlignCenter, QString::fromUcs4(&*icon_, 1));
    }
}

bool BoxRorod::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == editor() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    if (lines_ && watched == lines_ && event->type() == QEvent::LayoutDirectionChange)
        alignLines();
    return QWidget::eventFilter(watched, event);
}

// Qt's plain text editor keeps its lines at the left in either direction.
void BoxRorod::alignLines()
{
    QTextOption option = lines_->document()->defaultTextOption();
    const bool rtl = lines_->layoutDirection() == Qt::RightToLeft;
    option.setAlignment((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
    lines_->document()->setDefaultTextOption(option);
}

void BoxRorod::paintHint(QPainter &painter) const
{
    TextPainter hint;
    hint.text = hint_;
    hint.style = T::reg(14, look_.onDark ? C::onDeepMuted() : C::muted());
    hint.direction = lines_->layoutDirection();
    const qreal margin = lines_->document()->documentMargin();
    const QRectF area = QRectF(lines_->geometry()).adjusted(margin, margin, -margin, -margin);
    hint.paint(painter, area);
}
