/*
 * Builds a dialog with one pressable row per option and a cancel row beneath. Pressing an option
 * answers with its text, while the cancel row rejects the dialog. The rows are buttons that paint
 * only their highlight and leave the text to a child label.
 */
#include "ui/ChoiceDialog.h"

#include "core/L.h"
#include "ui/IcText.h"
#include "ui_kit/C.h"
#include "ui_kit/T.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// One entry of the list: its text, pressed by mouse or keyboard.
class OptionRow : public QAbstractButton {
public:
    OptionRow(const QString &text, StyleRole style, QWidget *parent) : QAbstractButton(parent)
    {
        // The label does the drawing; the button keeps the text as well, as Qt takes a button's
        // accessible name from it.
        setText(text);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        auto *label = new IcText(text, IcText::Look{.style = std::move(style)}, this);
        // Lets presses on the text through to the button beneath.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(label);
    }

    // QAbstractButton does not work out a size from its content, so the layout's hint is used,
    // margins included.
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A row at rest paints nothing and shows the dialog behind it.
        if (!underMouse() && !hasFocus() && !isDown())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(C::accentSoft());
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    // The highlight depends on the mouse being over the row, so entering and leaving must each ask
    // for a repaint.
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }
};

TextStyle optionStyle() { return T::reg(14.5); }
TextStyle cancelStyle() { return T::reg(14, C::muted()); }

}

ChoiceDialog::ChoiceDialog(QWidget *context, const QString &title, const QStringList &options)
    : KitDialog(context, Head{.title = title, .always = true})
{
    auto *list = new QWidget(this);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // Stays null when there are no options; the cancel row then becomes the default.
    QAbstractButton *first = nullptr;
    for (const QString &option : options) {
        auto *row = new OptionRow(option, &optionStyle, list);
        row->setObjectName("opt." + option);
        // The option is captured by value because the row outlives the loop and the list passed
        // in.
        connect(row, &QAbstractButton::clicked, this, [this, option] { answer(option); });
        column->addWidget(row);
        if (!first)
            first = row;
    }
    auto *cancel = new OptionRow(L::t(QStringLiteral("cancel")), &cancelStyle, list);
    connect(cancel, &QAbstractButton::clicked, this, &ChoiceDialog::reject);
    column->addWidget(cancel);
    // The entry with the focus is the one Enter and Space take; it starts at the first.
    setDefaultAction(first ? first : cancel);
    setBody(list, 360);
}
