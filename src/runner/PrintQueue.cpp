/*
 * Runs one print at a time: a job moves from the waiting line into the running slot, and its end
 * starts the next.
 */
#include "runner/PrintQueue.h"

void PrintQueue::Add(Job job)
{
    waiting_.push_back(std::move(job));
    StartNext();
}

void PrintQueue::Finished(bool ok)
{
    if (!running_)
        return;
    const Job ended = std::move(*running_);
    // Emptied before the answer, so a `done` that adds a job finds the slot free.
    running_.reset();
    ended.done(ok);
    StartNext();
}

void PrintQueue::Abandon(const void *source)
{
    if (running_ && source && running_->source == source)
        Finished(false);
}

void PrintQueue::Clear()
{
    waiting_.clear();
    running_.reset();
}

void PrintQueue::StartNext()
{
    // Loops because an expired job, or one that could not start, brings no finish signal to move
    // the line on.
    while (!running_ && !waiting_.empty()) {
        Job next = std::move(waiting_.front());
        waiting_.pop_front();
        if (next.startBy.hasExpired()) {
            next.expired();
            continue;
        }
        running_ = std::move(next);
        if (!running_->start()) {
            const Job failed = std::move(*running_);
            running_.reset();
            failed.done(false);
        }
    }
}
