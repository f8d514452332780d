#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace db {

// A thread of its own that runs the reads handed to it, one at a time: a read per record costs a
// hand-over between two waiting threads instead of a thread started and joined. The caller hands a
// read over, then waits for its end in slices, taking its own events between them.
class ReadWorker {
  public:
    ReadWorker();
    ~ReadWorker();  // after the read in hand has ended
    ReadWorker(const ReadWorker&) = delete;
    ReadWorker& operator=(const ReadWorker&) = delete;

    // Hands `read` over; the caller waits for it (waitFor) before handing another one.
    void start(const std::function<void()>& read);
    // True when the read handed over has ended, waiting up to `ms` milliseconds for it.
    bool waitFor(int ms);
    // After the read has ended: raises its exception, if any, and makes the worker free again.
    void finish();
    // A read was handed over and not finished yet.
    bool busy() const { return busy_; }

  private:
    void run();

    std::mutex mutex_;
    std::condition_variable toWorker_, toCaller_;
    const std::function<void()>* read_ = nullptr;  // the read in hand, until it ends
    bool done_ = false;
    bool stop_ = false;
    bool busy_ = false;  // the caller's side
    std::exception_ptr error_;
    std::thread thread_;
};

}  // namespace db
