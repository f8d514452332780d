#pragma once

// A pulse for long work on the GUI thread: while a WorkPulse is alive, beat() runs its action
// when the interval has passed since the last run, so a window can process events during a long
// read or build. Fetches of SqlProvider beat before the query and between rows, the report
// generator between records and the PDF and print output between pages, data packets written or
// read between rows; long loops beat between their records. Without a live WorkPulse beat() does
// nothing, and so on any thread but the one that made the pulse (a read run on another thread): a
// thread sees only its own pulses, and destroys them itself. Pulses nest: the innermost runs.

#include <QElapsedTimer>

#include <functional>

namespace ds {

class WorkPulse {
  public:
    explicit WorkPulse(std::function<void()> action, int intervalMs = 100);
    ~WorkPulse();
    WorkPulse(const WorkPulse&) = delete;
    WorkPulse& operator=(const WorkPulse&) = delete;

    // Runs the live pulse's action when its interval has passed.
    static void beat();

  private:
    std::function<void()> action_;
    int intervalMs_;
    QElapsedTimer clock_;
    WorkPulse* previous_;
    bool running_ = false;
};

}  // namespace ds
