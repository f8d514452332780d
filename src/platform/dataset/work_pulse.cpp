#include "platform/dataset/work_pulse.h"

#include <QScopeGuard>

#include <utility>

namespace ds {

namespace {
WorkPulse*& current() {
    static WorkPulse* pulse = nullptr;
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
    if (!p || p->thread_ != std::this_thread::get_id() || p->running_ || p->clock_.elapsed() < p->intervalMs_)
        return;
    p->running_ = true;
    const auto done = qScopeGuard([p] {
        p->running_ = false;
        p->clock_.restart();
    });
    if (p->action_) p->action_();
}

}  // namespace ds
