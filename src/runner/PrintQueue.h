#pragma once

#include <QDeadlineTimer>

#include <deque>
#include <functional>
#include <optional>

// The browser prints one document at a time and its finish signal names no
// job, so prints wait here in arrival order. A job that could not start by
// its deadline is answered as expired instead: its caller has stopped
// waiting and may already have printed the document another way.
class PrintQueue {
public:
    struct Job {
        // Begins the print; false when it cannot begin (its view is gone).
        std::function<bool()> start;
        std::function<void(bool ok)> done;
        std::function<void()> expired;
        QDeadlineTimer startBy{QDeadlineTimer::Forever};
        // What prints it (its view), for Abandon.
        const void *source = nullptr;
    };

    void Add(Job job);
    // The print begun last has ended.
    void Finished(bool ok);
    // The print begun last on `source` never ends (its browser is gone): it failed.
    void Abandon(const void *source);
    // Drops every job unanswered.
    void Clear();

private:
    void StartNext();

    std::deque<Job> waiting_;
    std::optional<Job> running_;
};
