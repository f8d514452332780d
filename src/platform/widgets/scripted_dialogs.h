#pragma once

#include "dialogs.h"

#include <deque>
#include <vector>

namespace ui {

// Dialogs for tests: records every box and answers from a queue of modal results. A box shown
// when the queue is empty gets its default button (the first when none is set). An answer that
// the box does not offer is a test fault: show() throws std::logic_error.
class ScriptedDialogs : public Dialogs {
  public:
    int show(const MessageRequest& request) override;

    void answer(int result) { answers_.push_back(result); }
    std::size_t pendingAnswers() const { return answers_.size(); }

    const std::vector<MessageRequest>& shown() const { return shown_; }
    std::size_t count() const { return shown_.size(); }
    const MessageRequest& last() const;  // throws std::logic_error when nothing was shown
    void clear() { shown_.clear(); }

  private:
    std::deque<int> answers_;
    std::vector<MessageRequest> shown_;
};

}  // namespace ui
