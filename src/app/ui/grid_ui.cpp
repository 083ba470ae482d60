/*
 * Builds the text cells of a list grid, turns amounts into what the grid shows, and leads back to
 * login. The cells are created without a parent, so the caller has to place them in a widget that
 * will own them. Styles are passed as functions, not finished values, so colours are looked up
 * when the style is asked for.
 */
#include "ui/grid_ui.h"

#include "session/AppSession.h"
#include "ui/IcText.h"
#include "ui/PageStack.h"
#include "ui_kit/C.h"
#include "ui_kit/T.h"

namespace grid_ui {

namespace {

IcText *oneLine(const QString &text, const QString &id, StyleRole style)
{
    auto *cell = new IcText(text, IcText::Look{.style = std::move(style), .maxLines = 1, .ellipsis = true});
    cell->setObjectName(id);
    return cell;
}

}

IcText *headCell(const QString &text, bool center, ColorRole color)
{
    // The role is captured by value because the style outlives this call.
    StyleRole style = [color] { return T::bold(11.5, color ? color() : C::onDeep()).withHeight(1.15); };
    // AlignLeading follows the layout direction, so the first column starts at the right in
    // Arabic.
    const Qt::Alignment alignment = (center ? Qt::AlignHCenter : Qt::AlignLeading) | Qt::AlignVCenter;
    return new IcText(text, IcText::Look{.style = style, .alignment = alignment, .maxLines = 2, .ellipsis = true});
}

IcText *emptyNote(const QString &text, const QString &id, int margin)
{
    auto *note = new IcText(text, IcText::Look{.style = [] { return T::reg(12.5, C::muted()); }, .centred = true});
    note->setObjectName(id);
    note->setContentsMargins(margin, margin, margin, margin);
    return note;
}

IcText *footTotal(const QString &text, const QString &id)
{
    return oneLine(text, id, [] { return T::bold(12.5); });
}

IcText *footCount(const QString &text, const QString &id)
{
    return oneLine(text, id, [] { return T::reg(11.5, C::muted()); });
}

Shown dashIfZero(const std::optional<QString> &text)
{
    const QString trimmed = text.value_or(QString()).trimmed();
    // The text is compared, not a number: an absent value, blanks and " 0.00 " become a dash,
    // while "0.000" stays as it is.
    if (trimmed.isEmpty() || trimmed == u"0" || trimmed == u"0.00")
        return {QStringLiteral("\u2014"), true};
    return {trimmed, false};
}

void goLogin(QWidget *context)
{
    // Signing out comes first and happens even without a context or a stack.
    AppSession::signOut();
    PageStack *stack = context ? PageStack::of(context) : nullptr;
    // With no loginPage function set, the stack is reset with null. The context is not used after
    // this, as the reset may remove its page.
    if (stack)
        stack->resetTo(PageStack::loginPage ? PageStack::loginPage() : nullptr);
}

}
