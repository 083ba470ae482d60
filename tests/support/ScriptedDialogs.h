#pragma once

#include "ui/Closing.h"
#include "ui/Dialogs.h"

#include <deque>

namespace test_support {

// The standard dialogs for screen tests: each question is recorded and waits
// for the test's answer, or takes one the test gave beforehand. Answers are
// what the dialog would give: anything for a message, a bool for ask (an
// invalid value: dismissed, false), the text or an invalid value (nothing)
// for a choice or a prompt.
class ScriptedDialogs : public Dialogs {
public:
    struct Asked {
        QString kind{}; // "message", "ask", "choose" or "prompt"
        QString title{};
        QString body{};        // the prompt's label
        QString yes{}, no{};   // ask
        QStringList options{}; // choose
        QString fieldId{};     // prompt
        widgets::PromptArgs prompt{};
    };

    // Answers the oldest question still waiting, else the next one asked.
    void answer(const QVariant &value = {});
    const QList<Asked> &asked() const { return asked_; }
    // Questions asked and not yet answered.
    int waiting() const { return int(waiting_.size()); }

    QCoro::Task<> message(QPointer<QWidget> context, QString title, QString body) override;
    QCoro::Task<bool> ask(QPointer<QWidget> context, QString title, QString body, QString yes, QString no) override;
    QCoro::Task<std::optional<QString>> chooseOne(QPointer<QWidget> context, QString title,
                                                  QStringList options) override;
    QCoro::Task<std::optional<QString>> promptText(QPointer<QWidget> context, QString title, QString label,
                                                   QString fieldId, widgets::PromptArgs args) override;

private:
    Closing put(Asked question);

    QList<Asked> asked_;
    std::deque<Closing> waiting_;
    std::deque<QVariant> ready_;
};

}
