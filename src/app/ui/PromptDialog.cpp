/*
 * Assembles the prompt from a label, a field and an optional counter. The accept button and the
 * field's submitted signal both end in answer() with the text, while cancel goes to reject(). The
 * counter follows the field's edited signal.
 */
#include "ui/PromptDialog.h"

#include "ui/BoxRorod.h"
#include "ui/Caption.h"
#include "ui/IcText.h"
#include "ui/SoftButton.h"
#include "ui_kit/T.h"

#include <QVBoxLayout>

PromptDialog::PromptDialog(QWidget *context, const QString &title, const QString &label, const QString &fieldId,
                           const widgets::PromptArgs &args)
    : KitDialog(context, Head{.title = title, .always = true}), maxLength_(args.maxLength)
{
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new IcText(label, IcText::Look{.style = [] { return T::reg(14.5); }}, content));
    field_ = new BoxRorod(fieldId, BoxRorod::Look{.keyboard = args.keyboard.value_or(Keyboard::text),
                                                  .maxLength = args.maxLength},
                          content);
    field_->setText(args.initial);
    column->addWidget(field_);
    // Tests whether a maximum was given, not its value, so 0 counts as one. count() dereferences
    // both count_ and maxLength_ without a check and must be called or connected only inside this
    // branch.
    if (maxLength_) {
        count_ = new Caption(QString(), {}, content);
        count_->setObjectName(QStringLiteral("prompt.count"));
        count_->setAlignment(Qt::AlignTrailing | Qt::AlignTop);
        column->addWidget(count_);
        connect(field_, &BoxRorod::edited, this, &PromptDialog::count);
        // The initial text was set before the connection existed, so the first count is made here:
        // "abc" with a maximum of 20 reads 3/20.
        count();
    }
    setBody(content, 360);

    auto *cancel = new SoftButton(args.cancel, QStringLiteral("prompt.cancel"), this);
    connect(cancel, &QAbstractButton::clicked, this, &PromptDialog::reject);
    addAction(cancel);
    auto *accept = new SoftButton(args.accept, QStringLiteral("prompt.ok"), this);
    connect(accept, &QAbstractButton::clicked, this, [this] { answer(field_->text()); });
    addAction(accept);
    setDefaultAction(accept);
    connect(field_, &BoxRorod::submitted, this, [this](const QString &text) { answer(text); });
}

void PromptDialog::count()
{
    // size() counts UTF-16 units, so a character outside the basic plane, such as most emoji,
    // counts as two.
    count_->setSource(QStringLiteral("%1/%2").arg(field_->text().size()).arg(*maxLength_));
}

void PromptDialog::showEvent(QShowEvent *event)
{
    KitDialog::showEvent(event);
    // Done after the base class has handled the event, so the field's focus request comes last.
    field_->editor()->setFocus();
}
