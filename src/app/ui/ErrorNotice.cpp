/*
 * Turns an error into a notice bar in three stages: show() checks the spacing and the root stack,
 * _raise() builds the bar, _act() answers its button. Each stage runs later than the one before,
 * so the error travels by value and the root stack is looked up anew each time.
 */
#include "ui/ErrorNotice.h"

#include "core/Clock.h"
#include "core/Crash.h"
#include "core/L.h"
#include "data/SqliteError.h"
#include "ui/DataRepairDialog.h"
#include "ui/ErrorText.h"
#include "ui/NoticeBar.h"
#include "ui/PageStack.h"
#include "ui/widgets.h"

#include <QTimer>

std::optional<qint64> &ErrorNotice::_last()
{
    static std::optional<qint64> at;
    return at;
}

void ErrorNotice::show(std::exception_ptr error) noexcept
{
    try {
        const qint64 now = Clock::monotonicMs();
        // After a notice at 5000, an error at 14999 is dropped (9999 < 10000) and one at 15000
        // passes.
        if (_last() && now - *_last() < spacingMs)
            return;
        if (!widgets::appNav())
            return;
        // Set after the stack check, so an error with nowhere to show does not start the spacing.
        _last() = now;
        const bool database = SqliteError::is(error);
        QTimer::singleShot(0, [error, database] {
            // Runs after show() has returned, when the outer try no longer catches.
            try {
                _raise(error, database);
            } catch (...) {
            }
        });
    } catch (...) {
    }
}

void ErrorNotice::_raise(std::exception_ptr error, bool database)
{
    PageStack *stack = widgets::appNav();
    QWidget *host = stack ? stack->parentWidget() : nullptr;
    if (!host)
        return;
    const QString text = database ? ErrorText::of(error) : L::t(QStringLiteral("err.unexpected"));
    const QString action = L::t(database ? QStringLiteral("rep.title") : QStringLiteral("more.details"));
    auto *bar = new NoticeBar(QStringLiteral("error.notice"), text, action, host);
    QObject::connect(bar, &NoticeBar::actionPressed, bar, [error, database] { Crash::run(_act(error, database)); });
}

QCoro::Task<> ErrorNotice::_act(std::exception_ptr error, bool database)
{
    PageStack *stack = widgets::appNav();
    if (!stack)
        co_return;
    if (database)
        co_await data_repair_dialog::showDataRepair(stack, error);
    else
        co_await widgets::showMessage(stack, L::t(QStringLiteral("error")), Crash::describe(error));
}

void ErrorNotice::resetForTest() { _last().reset(); }
