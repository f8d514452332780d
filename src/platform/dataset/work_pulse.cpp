#include "platform/dataset/work_pulse.h"

#include <QScopeGuard>

#include <utility>

namespace ds {

namespace {
// Each thread's own: a read thread's beat never looks at the window thread's pulses, which that
// thread makes and destroys meanwhile.
WorkPulse*& current() {
    thread_local WorkPulse* pulse = nullptr;
    return pulse;
}
}  // namespace

WorkPulse::WorkPulse(std::function<void()> action, int intervalMs)
    : action_(std::move(action)), intervalMs_(intervalMs), previous_(current()) {
    clock_.start();
    current() = this;
}

WorkPulse::~WorkPulse() {
    current() = previous_;
}

void WorkPulse::beat() {
    WorkPulse* p = current();
    // The action may read the database itself: no beat inside it.
    if (!p || p->running_ || p->clock_.elapsed() < p->intervalMs_) return;
    p->running_ = true;
    const auto done = qScopeGuard([p] {
        p->running_ = false;
        p->clock_.restart();
    });
    if (p->action_) p->action_();
}

}  // namespace ds
