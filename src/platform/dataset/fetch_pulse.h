#pragma once

// A pulse for long work on the GUI thread: while a FetchPulse is alive, beat() runs its action
// when the interval has passed since the last run (fetches of SqlProvider beat before the query
// and between rows; long loops beat between records), so a window can process events during a
// long read. Without a live
// FetchPulse beat() does nothing. Pulses nest: the innermost one runs.

#include <QElapsedTimer>

#include <functional>

namespace ds {

class FetchPulse {
  public:
    explicit FetchPulse(std::function<void()> action, int intervalMs = 100);
    ~FetchPulse();
    FetchPulse(const FetchPulse&) = delete;
    FetchPulse& operator=(const FetchPulse&) = delete;

    // Runs the live pulse's action when its interval has passed.
    static void beat();

  private:
    std::function<void()> action_;
    int intervalMs_;
    QElapsedTimer clock_;
    FetchPulse* previous_;
    bool running_ = false;
};

}  // namespace ds
