#pragma once

#include <QCoro/QCoroTask>
#include <exception>
#include <optional>

// The crash notice: after an error that no screen handled, a notice bar
// ("error.notice") over the root page stack, at most one every 10 seconds of
// the monotonic clock (a wall clock set back would hold notices back). A
// database error offers the data repair, anything else its details. Nothing
// shows while there is no root stack, and then the next error may try at once.
class ErrorNotice {
public:
    static constexpr qint64 spacingMs = 10000;

    // Returns at once; the bar goes up once control is back in the event loop,
    // never in the middle of the paint or layout that failed. Never raises.
    static void show(std::exception_ptr error) noexcept;

    static void resetForTest();

private:
    static std::optional<qint64> &_last();
    static void _raise(std::exception_ptr error, bool database);
    static QCoro::Task<> _act(std::exception_ptr error, bool database);
};
