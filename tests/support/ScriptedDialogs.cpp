/*
 * Plays the standard dialogs from two queues: questions waiting for an answer and answers given
 * ahead. Each dialog method records its question through put(), awaits the closing it returns and
 * converts the answer to its own result type. At most one queue holds anything, since answer()
 * stores a value only when no question waits and put() queues a question only when no answer is
 * ready.
 */
#include "support/ScriptedDialogs.h"

namespace test_support {

namespace {

// An empty but valid text is still an answer; only an invalid value becomes nothing.
std::optional<QString> textOf(const QVariant &answer)
{
    return answer.isValid() ? std::optional<QString>(answer.toString()) : std::nullopt;
}

}

void ScriptedDialogs::answer(const QVariant &value)
{
    // Given "a" then "b" before any question, the first question asked takes "a" and the second
    // "b".
    if (waiting_.empty()) {
        ready_.push_back(value);
        return;
    }
    const Closing oldest = waiting_.front();
    waiting_.pop_front();
    oldest.finishLater(value);
}

Closing ScriptedDialogs::put(Asked question)
{
    asked_ << std::move(question);
    const Closing closing;
    if (ready_.empty()) {
        waiting_.push_back(closing);
    } else {
        // A prepared answer is handed over before the caller has begun to await the closing.
        closing.finishLater(ready_.front());
        ready_.pop_front();
    }
    return closing;
}

QCoro::Task<> ScriptedDialogs::message(QPointer<QWidget>, QString title, QString body)
{
    const Closing closing = put({.kind = "message", .title = title, .body = body});
    co_await Closing::wait(closing);
}

QCoro::Task<bool> ScriptedDialogs::ask(QPointer<QWidget>, QString title, QString body, QString yes, QString no)
{
    const Closing closing = put({.kind = "ask", .title = title, .body = body, .yes = yes, .no = no});
    const QVariant answer = co_await Closing::wait(closing);
    co_return answer.toBool();
}

QCoro::Task<std::optional<QString>> ScriptedDialogs::chooseOne(QPointer<QWidget>, QString title, QStringList options)
{
    const Closing closing = put({.kind = "choose", .title = title, .options = options});
    const QVariant answer = co_await Closing::wait(closing);
    co_return textOf(answer);
}

QCoro::Task<std::optional<QString>> ScriptedDialogs::promptText(QPointer<QWidget>, QString title, QString label,
                                                                QString fieldId, widgets::PromptArgs args)
{
    const Closing closing = put({.kind = "prompt", .title = title, .body = label, .fieldId = fieldId, .prompt = args});
    const QVariant answer = co_await Closing::wait(closing);
    co_return textOf(answer);
}

}
