/*
 * Gives screens one thin entry to navigation, dialogs and the palette. push hands a page to a
 * PageStack and suspends until that page closes; pop closes it on its stack, and the value given
 * there is what push returns. The dialog calls fill in empty labels and forward to whatever
 * Dialogs::current() is at that moment, holding no state here.
 */
#include "ui/widgets.h"

#include "core/L.h"
#include "ui/Dialogs.h"
#include "ui/PageStack.h"
#include "ui_kit/C.h"
#include "ui_kit/Sym.h"

#include <QLineEdit>
#include <QPalette>

namespace widgets {

char32_t backIcon() { return L::lang() == u"ar" ? Sym::arrowForward : Sym::arrowBack; }

PageStack *appNav() { return PageStack::root(); }

QPalette appTheme()
{
    // The first block sets a role in all colour groups at once, so the Disabled overrides must
    // come after it or they would be overwritten with the normal ink.
    QPalette palette;
    const auto both = [&palette](QPalette::ColorRole role, const QColor &color) {
        palette.setColor(QPalette::All, role, color);
    };
    both(QPalette::Window, C::bg());
    both(QPalette::WindowText, C::ink());
    both(QPalette::Base, C::coat());
    both(QPalette::AlternateBase, C::coatShade());
    both(QPalette::Text, C::ink());
    both(QPalette::PlaceholderText, C::muted());
    both(QPalette::Button, C::coat());
    both(QPalette::ButtonText, C::ink());
    both(QPalette::Highlight, C::accent());
    both(QPalette::HighlightedText, C::onAccent());
    both(QPalette::Link, C::accent());
    both(QPalette::ToolTipBase, C::toast());
    both(QPalette::ToolTipText, C::white());
    both(QPalette::Mid, C::line());
    both(QPalette::Dark, C::lineStrong());
    both(QPalette::Light, C::coat());
    palette.setColor(QPalette::Disabled, QPalette::Text, C::muted());
    palette.setColor(QPalette::Disabled, QPalette::WindowText, C::muted());
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, C::muted());
    return palette;
}

QCoro::Task<QVariant> push(QPointer<QWidget> context, QWidget *page)
{
    PageStack *stack = context ? PageStack::of(context) : nullptr;
    if (!stack)
        stack = appNav();
    if (!stack) {
        // No stack takes the page, so it is deleted here rather than leaked. The caller gets an
        // invalid QVariant, the same as from a page closed without a value.
        delete page;
        co_return QVariant();
    }
    const Closing closing = stack->push(page);
    const QVariant result = co_await Closing::wait(closing);
    co_return result;
}

void pop(QWidget *page, const QVariant &result)
{
    if (PageStack *stack = PageStack::of(page))
        stack->close(page, result);
}

QCoro::Task<> showMessage(QPointer<QWidget> context, QString title, QString body)
{
    return Dialogs::current().message(std::move(context), std::move(title), std::move(body));
}

QCoro::Task<bool> ask(QPointer<QWidget> context, QString title, QString body, QString yes, QString no)
{
    // Not a coroutine itself: the labels are looked up in the language current at the call, and
    // the dialog's own task is handed back to be awaited.
    return Dialogs::current().ask(std::move(context), std::move(title), std::move(body),
                                  yes.isEmpty() ? L::t(QStringLiteral("yes")) : yes,
                                  no.isEmpty() ? L::t(QStringLiteral("no")) : no);
}

QCoro::Task<std::optional<QString>> chooseOne(QPointer<QWidget> context, QString title, QStringList options)
{
    return Dialogs::current().chooseOne(std::move(context), std::move(title), std::move(options));
}

QCoro::Task<std::optional<QString>> promptText(QPointer<QWidget> context, QString title, QString label, QString fieldId,
                                               PromptArgs args)
{
    if (args.accept.isEmpty())
        args.accept = L::t(QStringLiteral("ok"));
    if (args.cancel.isEmpty())
        args.cancel = L::t(QStringLiteral("cancel"));
    return Dialogs::current().promptText(std::move(context), std::move(title), std::move(label), std::move(fieldId),
                                         std::move(args));
}

void setText(QLineEdit *field, const QString &text)
{
    // QLineEdit::setText moves the caret to the end and drops the selection and undo history even
    // for equal text, so writing back what the user just typed must be skipped.
    if (field->text() != text)
        field->setText(text);
}

}
