#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace db {

// A thread of its own that runs the reads handed to it, one at a time and in the order they were
// handed over: a read per record costs a hand-over between two waiting threads instead of a thread
// started and joined. The caller hands a read over, then waits for its end in slices, taking its
// own events between them; a read handed over from those events (while another runs) runs after
// it on the same thread, as a connection serves one thread at a time.
class ReadWorker {
  public:
    // A read handed over; the caller keeps it until the read has ended.
    class Read {
      public:
        Read() = default;
        Read(const Read&) = delete;
        Read& operator=(const Read&) = delete;

      private:
        friend class ReadWorker;
        const std::function<void()>* read_ = nullptr;
        bool done_ = false;
        std::exception_ptr error_;
    };

    ReadWorker();
    ~ReadWorker();  // after the reads handed over have ended
    ReadWorker(const ReadWorker&) = delete;
    ReadWorker& operator=(const ReadWorker&) = delete;

    // Hands `read` over as `ticket`; it runs after the reads handed over before it.
    void start(Read& ticket, const std::function<void()>& read);
    // True when the read of `ticket` has ended, waiting up to `ms` milliseconds for it.
    bool waitFor(Read& ticket, int ms);
    // After the read has ended: raises its exception, if any.
    static void finish(Read& ticket);
    // Runs `read` here and returns when it is over, calling `waiting` about every 20 ms meanwhile
    // (a window takes its events there); the read's exception is raised here. An exception of
    // `waiting` is raised once the read has ended (the read is never left running on the
    // connection), the later calls of `waiting` going on meanwhile.
    void run(const std::function<void()>& read, const std::function<void()>& waiting);

  private:
    void loop();

    std::mutex mutex_;
    std::condition_variable toWorker_, toCaller_;
    std::deque<Read*> queue_;  // the read running first
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace db
