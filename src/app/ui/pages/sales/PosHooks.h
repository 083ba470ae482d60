#pragma once

#include "data/Picked.h"
#include "net/SourceInvoiceRow.h"
#include "ui/pages/sales/PrintPreviewArgs.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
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

    // The page's pickers; none means closed without a choice.
    std::function<QCoro::Task<std::optional<Picked>>()> pickCustomer;
    std::function<QCoro::Task<std::optional<SourceInvoiceRow>>(QList<SourceInvoiceRow> rows)> pickSource;

    // Saving. A question with its own button texts; without it `ask` is used.
    std::function<QCoro::Task<bool>(QString title, QString text, QString yes, QString no)> askWith;
    // A message the save waits on; without it `message` is used.
    std::function<QCoro::Task<>(QString title, QString text)> tell;
    // A failure as the screens show it: a database error opens the repair.
    std::function<QCoro::Task<>(std::exception_ptr error, QString title)> showError;
    // Opens the print preview, the page's title put in; with wait, completes
    // when it closes, with whether it printed; without, at once with false.
    std::function<QCoro::Task<bool>(PrintPreviewArgs args, bool wait)> preview;
    // Hands a web address to the desktop's browser.
    std::function<bool(const QUrl &url)> openLink = [](const QUrl &) { return false; };
    // Closes the page with that text as its result (the Orvane mode).
    std::function<void(const QString &text)> closeWith = [](const QString &) {};
};
