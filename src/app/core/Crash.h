#pragma once

#include "core/StackTrace.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

// Records every unexpected error: an entry appended to "crash.log" in the data
// folder, a failed net-log entry, and for the errors the user should hear of,
// the notice hook the shell installs. Never raises.
class Crash {
public:
    // Set once at start to the shell's error notice.
    static inline std::function<void(std::exception_ptr)> notice;
    // Set once at start to add the failed net-log entry ("crash/" and the label, the described error).
    static inline void (*netLogEntry)(const QString &path, const QString &error) = nullptr;
    // Set once at start: what becomes of an error that nothing caught, raised
    // by work started with run() and no label of its own.
    static inline std::function<void(std::exception_ptr, const QString &stack)> uncaught;
    // Origin label of errors the UI toolkit reports through its own handler.
    static inline const QString toolkitLabel = QStringLiteral("Framework");
    // Origin label of errors that nothing caught.
    static inline const QString uncaughtLabel = QStringLiteral("Platform");

    // "Type: text" of the error, scrubbed and cut to 600 characters; "?" for none.
    static QString describe(std::exception_ptr error);
    static void log(std::exception_ptr error, const QString &label, const QString &stack = QString()) noexcept;
    // Logs, then shows the notice.
    static void report(std::exception_ptr error, const QString &label, const QString &stack) noexcept;

    // Lets work run on without anyone awaiting it: the work is kept until it
    // ends and whatever it raises is logged under the label.
    template <typename T>
    static void run(QCoro::Task<T> work, QString label)
    {
        keep<T>(std::move(work), std::move(label), StackTrace::capture());
    }
    // The same for work a user's tap, button or key started: what it raises
    // escaped the screen, which showed nothing of it, so it is logged under
    // the label and the crash notice goes up too. Background work (refreshes,
    // the heartbeat, side loads) goes through run() and only logs.
    template <typename T>
    static void act(QCoro::Task<T> work, QString label)
    {
        keepAction<T>(std::move(work), std::move(label), StackTrace::capture());
    }
    // The same for work that nobody catches for, a button's handler say: what
    // it raises goes to the uncaught-error handler (logged under "Platform"
    // while none is installed).
    template <typename T>
    static void run(QCoro::Task<T> work)
    {
        keepUncaught<T>(std::move(work), StackTrace::capture());
    }

    // The last `count` lines of the log, oldest first, read from the end of
    // the file (it is never cut); empty when the folder or file is not there.
    static QStringList tail(int count);
    // The log's path, or empty while the data folder is not known.
    static QString filePath();

    static void resetForTest();

private:
    // A failed coroutine's own frames are gone by the time its error arrives,
    // so the stack written is the one that started the work.
    template <typename T>
    static QCoro::Task<> keep(QCoro::Task<T> work, QString label, StackTrace startedAt)
    {
        try {
            co_await std::move(work);
        } catch (...) {
            log(std::current_exception(), label, startedAt.text());
        }
    }

    template <typename T>
    static QCoro::Task<> keepAction(QCoro::Task<T> work, QString label, StackTrace startedAt)
    {
        try {
            co_await std::move(work);
        } catch (...) {
            report(std::current_exception(), label, startedAt.text());
        }
    }

    template <typename T>
    static QCoro::Task<> keepUncaught(QCoro::Task<T> work, StackTrace startedAt)
    {
        try {
            co_await std::move(work);
        } catch (...) {
            raiseUncaught(std::current_exception(), startedAt.text());
        }
    }

    static void raiseUncaught(std::exception_ptr error, const QString &stack) noexcept;
    static void append(std::exception_ptr error, const QString &label, const QString &stack);
};
