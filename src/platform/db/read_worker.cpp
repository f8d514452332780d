/*
 * Runs callables on one background thread, first in first out, while callers wait for them in
 * slices. mutex_ guards the queue, the stop flag and the hand-over of tickets; toWorker_ announces
 * work or the stop, toCaller_ a finished read. For each ticket, start() comes first and finish()
 * only after waitFor() has returned true.
 */
#include "read_worker.h"

#include <chrono>
#include <utility>

namespace db {

ReadWorker::ReadWorker() : thread_([this] { loop(); }) {}

ReadWorker::~ReadWorker() {
    {
        std::unique_lock lock(mutex_);
        // A read leaves the queue only when it has ended, so an empty queue means none is running.
        // loop() quits on stop_ without looking at the queue, so stop_ is set after this wait.
        toCaller_.wait(lock, [this] { return queue_.empty(); });
        stop_ = true;
    }
    toWorker_.notify_one();
    thread_.join();
}

void ReadWorker::start(Read& ticket, const std::function<void()>& read) {
    {
        const std::lock_guard lock(mutex_);
        ticket.read_ = &read;
        ticket.done_ = false;
        ticket.error_ = nullptr;
        queue_.push_back(&ticket);
    }
    toWorker_.notify_one();
}

bool ReadWorker::waitFor(Read& ticket, int ms) {
    std::unique_lock lock(mutex_);
    return toCaller_.wait_for(lock, std::chrono::milliseconds(ms), [&ticket] { return ticket.done_; });
}

void ReadWorker::finish(Read& ticket) {
    if (ticket.error_) std::rethrow_exception(std::exchange(ticket.error_, nullptr));
}

void ReadWorker::run(const std::function<void()>& read, const std::function<void()>& waiting) {
    Read ticket;
    start(ticket, read);
    std::exception_ptr error;
    while (!waitFor(ticket, 20)) {
        try {
            waiting();
        } catch (...) {
            // Kept for later, since leaving now would destroy the ticket the worker still uses. If
            // both fail, this exception is raised and the read's is dropped.
            if (!error) error = std::current_exception();
        }
    }
    if (error) std::rethrow_exception(error);
    finish(ticket);
}

void ReadWorker::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        toWorker_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        Read* ticket = queue_.front();
        lock.unlock();
        std::exception_ptr error;
        try {
            (*ticket->read_)();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        ticket->error_ = error;
        ticket->done_ = true;
        ticket->read_ = nullptr;
        queue_.pop_front();
        toCaller_.notify_all();
    }
}

}  // namespace db
