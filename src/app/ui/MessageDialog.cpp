/*
 * Builds the two ready-made dialogs, a message and a confirmation, from one private constructor
 * and addButton. Each button carries its result, and a click passes that to answer. The caller
 * gets the dialog back and does the showing.
 */
#include "ui/MessageDialog.h"

#include "core/L.h"
#include "ui/MessageText.h"
#include "ui/SoftButton.h"

MessageDialog::MessageDialog(QWidget *context, const QString &title, const QString &body)
    : KitDialog(context, Head{.title = title})
{
    setBody(MessageText::make(body));
}

QAbstractButton *MessageDialog::addButton(const QString &label, const QString &id, const QVariant &result)
{
    auto *button = new SoftButton(label, id, this);
    // The result is captured by value, since the reference is gone by the time of a click.
    connect(button, &QAbstractButton::clicked, this, [this, result] { answer(result); });
    addAction(button);
    return button;
}

MessageDialog *MessageDialog::message(QWidget *context, const QString &title, const QString &body)
{
    auto *dialog = new MessageDialog(context, title, body);
    dialog->setDefaultAction(dialog->addButton(L::t(QStringLiteral("ok")), QStringLiteral("dlg.ok"), true));
    return dialog;
}

MessageDialog *MessageDialog::confirm(QWidget *context, const QString &title, const QString &body, const QString &yes,
                                      const QString &no)
{
    auto *dialog = new MessageDialog(context, title, body);
    // Added first, so "no" stands before "yes", and made the default because its result of false
    // changes nothing.
    dialog->setDefaultAction(dialog->addButton(no, QStringLiteral("dlg.no"), false));
    dialog->addButton(yes, QStringLiteral("dlg.yes"), true);
    return dialog;
}
