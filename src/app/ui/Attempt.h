#pragma once

#include <QCoro/QCoroTask>
#include <exception>

// What a screen's read or write ended with: done, the session lost, or another
// failure to show. The screen checks that it is still shown before acting on it.
struct Attempt {
    bool lost = false;
    std::exception_ptr failure;

    // Runs the work to its end and keeps what it raised.
    static QCoro::Task<Attempt> of(QCoro::Task<> work);
};
