#include "read_worker.h"

#include <chrono>

namespace db {

ReadWorker::ReadWorker() : thread_([this] { run(); }) {}

ReadWorker::~ReadWorker() {
    {
        std::unique_lock lock(mutex_);
        toCaller_.wait(lock, [this] { return read_ == nullptr; });
        stop_ = true;
    }
    toWorker_.notify_one();
    thread_.join();
}

void ReadWorker::start(const std::function<void()>& read) {
    {
        const std::lock_guard lock(mutex_);
        read_ = &read;
        done_ = false;
        error_ = nullptr;
    }
    busy_ = true;
    toWorker_.notify_one();
}

bool ReadWorker::waitFor(int ms) {
    std::unique_lock lock(mutex_);
    return toCaller_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return done_; });
}

void ReadWorker::finish() {
    std::exception_ptr error;
    {
        const std::lock_guard lock(mutex_);
        done_ = false;
        error = std::exchange(error_, nullptr);
    }
    busy_ = false;
    if (error) std::rethrow_exception(error);
}

void ReadWorker::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        toWorker_.wait(lock, [this] { return stop_ || (read_ && !done_); });
        if (stop_) return;
        const std::function<void()>* read = read_;
        lock.unlock();
        std::exception_ptr error;
        try {
            (*read)();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        error_ = error;
        done_ = true;
        read_ = nullptr;
        toCaller_.notify_all();
    }
}

}  // namespace db
