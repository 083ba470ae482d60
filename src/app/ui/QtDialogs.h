#pragma once

#include "ui/Dialogs.h"

// The kit's own dialogs, opened with open() over the context and awaited
// until they close.
class QtDialogs : public Dialogs {
public:
    QCoro::Task<> message(QPointer<QWidget> context, QString title, QString body) override;
    QCoro::Task<bool> ask(QPointer<QWidget> context, QString title, QString body, QString yes, QString no) override;
    QCoro::Task<std::optional<QString>> chooseOne(QPointer<QWidget> context, QString title,
                                                  QStringList options) override;
    QCoro::Task<std::optional<QString>> promptText(QPointer<QWidget> context, QString title, QString label,
                                                   QString fieldId, widgets::PromptArgs args) override;
};
