/*
 * Each method builds a dialog and passes it to answerOf(), which opens it and suspends the
 * coroutine until the dialog's Closing delivers a QVariant. The method then converts that value to
 * its own result type. An invalid variant, meaning no answer, becomes false in ask() and nullopt
 * in the two text methods.
 */
#include "ui/QtDialogs.h"

#include "ui/ChoiceDialog.h"
#include "ui/MessageDialog.h"
#include "ui/PromptDialog.h"

namespace {

// Opens the dialog and waits for its answer.
QCoro::Task<QVariant> answerOf(KitDialog *dialog)
{
    // Fetched before the dialog opens; after open() the wait uses this local value and does not
    // touch the dialog pointer again.
    const Closing closing = dialog->closing();
    dialog->open();
    const QVariant answer = co_await Closing::wait(closing);
    co_return answer;
}

std::optional<QString> textOf(const QVariant &answer)
{
    // Validity, not emptiness, decides: an empty text that was accepted comes back as an empty
    // string, not as nullopt.
    return answer.isValid() ? std::optional<QString>(answer.toString()) : std::nullopt;
}

}

QCoro::Task<> QtDialogs::message(QPointer<QWidget> context, QString title, QString body)
{
    co_await answerOf(MessageDialog::message(context, title, body));
}

QCoro::Task<bool> QtDialogs::ask(QPointer<QWidget> context, QString title, QString body, QString yes, QString no)
{
    const QVariant answer = co_await answerOf(MessageDialog::confirm(context, title, body, yes, no));
    co_return answer.toBool();
}

QCoro::Task<std::optional<QString>> QtDialogs::chooseOne(QPointer<QWidget> context, QString title, QStringList options)
{
    const QVariant answer = co_await answerOf(new ChoiceDialog(context, title, options));
    co_return textOf(answer);
}

QCoro::Task<std::optional<QString>> QtDialogs::promptText(QPointer<QWidget> context, QString title, QString label,
                                                          QString fieldId, widgets::PromptArgs args)
{
    const QVariant answer = co_await answerOf(new PromptDialog(context, title, label, fieldId, args));
    co_return textOf(answer);
}
