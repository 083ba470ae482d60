#pragma once

#include "ui/Keyboard.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class PageStack;
class QLineEdit;
class QPalette;
class QWidget;

// Navigation, the standard dialogs and the application's look, shared by every screen.
//
// Each wait suspends only its caller: the event loop goes on, so a caller
// checks its QPointer after the co_await before it touches its screen. Build
// argument structs into a named local before the co_await (a braced list
// inside a co_await expression is miscompiled by GCC 12).
namespace widgets {

// The back arrow of the current language: pointing left, or right in Arabic.
char32_t backIcon();

// The root page stack while it is up, else null: how code without a page of
// its own reaches the screen. Check it at each use.
PageStack *appNav();

// The toolkit's palette made from the current palette's colour roles.
QPalette appTheme();

// Opens the page on the stack that holds the context (the root stack when the
// context is on none) and completes when the page closes: with the value it
// closed with, or nothing. Without a stack the page is dropped at once.
QCoro::Task<QVariant> push(QPointer<QWidget> context, QWidget *page);
// Closes the page with a value for whoever pushed it.
void pop(QWidget *page, const QVariant &result = {});

// One "OK" button ("dlg.ok"); an empty title shows no title area.
QCoro::Task<> showMessage(QPointer<QWidget> context, QString title, QString body);
// "No" ("dlg.no") then "Yes" ("dlg.yes"); empty labels read L's "no" and "yes".
// True only for "Yes": Escape and closing the window answer false.
QCoro::Task<bool> ask(QPointer<QWidget> context, QString title, QString body, QString yes = {}, QString no = {});
// One entry per option ("opt." and the option) and a last "Cancel"; the
// option pressed, or nothing for cancel, Escape or closing.
QCoro::Task<std::optional<QString>> chooseOne(QPointer<QWidget> context, QString title, QStringList options);

struct PromptArgs {
    QString accept{};   // empty: L's "ok"
    QString cancel{};   // empty: L's "cancel"
    QString initial{};
    std::optional<Keyboard> keyboard{};
    std::optional<int> maxLength{};
};
// One field carrying fieldId; accept ("prompt.ok") or Enter gives the text as
// typed, even empty; cancel ("prompt.cancel"), Escape or closing give nothing.
QCoro::Task<std::optional<QString>> promptText(QPointer<QWidget> context, QString title, QString label, QString fieldId,
                                               PromptArgs args = {});

// Puts the text into the field as code does: nothing happens when the field
// holds it already; otherwise the caret ends after it and only textChanged fires.
void setText(QLineEdit *field, const QString &text);

}
