#pragma once

#include "ui/widgets.h"

#include <memory>

// The four standard dialogs behind one small interface: the program shows the
// kit's dialogs (QtDialogs); a screen test installs a scripted stand-in that
// records each question and answers it, so no test needs a modal loop.
// widgets::showMessage and the others call the current one, with the default
// labels already filled in.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual QCoro::Task<> message(QPointer<QWidget> context, QString title, QString body) = 0;
    virtual QCoro::Task<bool> ask(QPointer<QWidget> context, QString title, QString body, QString yes, QString no) = 0;
    virtual QCoro::Task<std::optional<QString>> chooseOne(QPointer<QWidget> context, QString title,
                                                          QStringList options) = 0;
    virtual QCoro::Task<std::optional<QString>> promptText(QPointer<QWidget> context, QString title, QString label,
                                                           QString fieldId, widgets::PromptArgs args) = 0;

    static Dialogs &current();
    // Null goes back to the kit's dialogs.
    static void use(std::shared_ptr<Dialogs> dialogs);

private:
    static std::shared_ptr<Dialogs> &_current();
};
