/*
 * Answers message boxes without a screen, keeping each request for later inspection.
 */
#include "scripted_dialogs.h"

#include <stdexcept>

namespace ui {

int ScriptedDialogs::show(const MessageRequest& request) {
    // Recorded before answering, so last() still tells which box it was when show() throws.
    shown_.push_back(request);
    if (!answers_.empty()) {
        const int answer = answers_.front();
        answers_.pop_front();
        // A box without buttons accepts mrOk, as QtDialogs gives it an OK button.
        if (!request.hasButton(answer) && !(request.buttons.empty() && answer == mrOk))
            throw std::logic_error("scripted answer " + std::to_string(answer) +
                                   " not offered by the box \"" + request.caption.toStdString() + "\"");
        return answer;
    }
    if (request.defaultResult != mrNone && request.hasButton(request.defaultResult))
        return request.defaultResult;
    return request.buttons.empty() ? int(mrOk) : request.buttons.front().result;
}

const MessageRequest& ScriptedDialogs::last() const {
    if (shown_.empty()) throw std::logic_error("no message box was shown");
    // The reference holds only until the next box or clear().
    return shown_.back();
}

}  // namespace ui
