#include "platform/dataset/fetch_pulse.h"

#include <QScopeGuard>

#include <utility>

namespace ds {

namespace {
FetchPulse*& current() {
    static FetchPulse* pulse = nullptr;
    return pulse;
}
}  // namespace

FetchPulse::FetchPulse(std::function<void()> action, int intervalMs)
    : action_(std::move(action)), intervalMs_(intervalMs), previous_(current()) {
    clock_.start();
    current() = this;
}

FetchPulse::~FetchPulse() {
    current() = previous_;
}

void FetchPulse::beat() {
    FetchPulse* p = current();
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
