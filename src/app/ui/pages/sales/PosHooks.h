#pragma once

#include "data/Picked.h"
#include "net/SourceInvoiceRow.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <optional>

// What the point-of-sale state asks of its page: redraw, dialogs, timers and the
// way back to the login page. The defaults do nothing, answer no and never fire,
// so the state can be driven alone.
struct PosHooks {
    std::function<void()> rebuild = [] {};
    // The page is still open.
    std::function<bool()> isShown = [] { return true; };
    // The page is open and nothing (another page, a dialog) stands above it.
    std::function<bool()> isCurrent = [] { return true; };
    // Shown without waiting.
    std::function<void(const QString &title, const QString &text)> message = [](const QString &, const QString &) {};
    std::function<QCoro::Task<bool>(QString title, QString text)> ask;
    std::function<QCoro::Task<std::optional<QString>>(QString title, QStringList options)> chooseOne;
    std::function<void()> toLogin = [] {};
    // Runs the action once after the delay; the page's timers go through here.
    std::function<void(int ms, std::function<void()> action)> after;

    // The page's pickers and its error road; none means closed without a choice.
    std::function<QCoro::Task<std::optional<Picked>>()> pickCustomer;
    std::function<QCoro::Task<std::optional<SourceInvoiceRow>>(QList<SourceInvoiceRow> rows)> pickSource;
    // Shown without waiting; a local database error opens the repair instead.
    std::function<void(const QString &title, std::exception_ptr failure)> showError =
        [](const QString &, std::exception_ptr) {};
};
