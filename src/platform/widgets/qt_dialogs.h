#pragma once

#include "dialogs.h"

class QMessageBox;

namespace ui {

// Message boxes on screen (QMessageBox).
class QtDialogs : public Dialogs {
  public:
    int show(const MessageRequest& request) override;

    // Builds the box without showing it (tests look at it; show() runs it modally).
    static QMessageBox* build(const MessageRequest& request);
};

}  // namespace ui
