#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

namespace ui {

// Icon (and kind) of a message box.
enum class DlgType { Warning, Error, Information, Confirmation, Custom };

// Modal results, with the numbers the rest of the program compares against (6 = Yes).
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrClose = 8,
    mrHelp = 9,
    mrAll = 12,
    mrNoToAll = 13,
    mrYesToAll = 14,
};

// Buttons of a standard message box; a box shows the chosen ones in this order.
enum DlgButton : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
    mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9,
    mbHelp = 1u << 10,
    mbClose = 1u << 11,
};
using DlgButtons = unsigned;
constexpr DlgButtons mbYesNo = mbYes | mbNo;
constexpr DlgButtons mbOKCancel = mbOK | mbCancel;

struct MessageButton {
    int result = mrOk;
    QString caption;
};

// Everything a message box shows. `buttons` are in display order.
struct MessageRequest {
    QString caption;
    QString text;
    DlgType type = DlgType::Information;
    std::vector<MessageButton> buttons;
    int defaultResult = mrNone;  // mrNone: the first button
    int helpContext = 0;
    QWidget* parent = nullptr;

    // The buttons of `set` in the standard order with their standard captions.
    static std::vector<MessageButton> standardButtons(DlgButtons set);
    QStringList buttonCaptions() const;
    bool hasButton(int result) const;
};

// Every message box of the program goes through this interface, so tests can read what was
// shown and answer questions. The program uses the current instance (current()); tests put a
// ScriptedDialogs in place with ScopedDialogs.
class Dialogs {
  public:
    virtual ~Dialogs() = default;

    // Shows the box modally and returns the modal result of the button pressed.
    virtual int show(const MessageRequest& request) = 0;

    void information(const QString& caption, const QString& text, QWidget* parent = nullptr);
    void warning(const QString& caption, const QString& text, QWidget* parent = nullptr);
    void error(const QString& caption, const QString& text, QWidget* parent = nullptr);
    // Yes/No question; true for Yes. `defaultNo` makes No the default button.
    bool question(const QString& caption, const QString& text, bool defaultNo = true,
                  QWidget* parent = nullptr);
    // A box with the standard buttons of `buttons`.
    int message(const QString& caption, const QString& text, DlgType type, DlgButtons buttons,
                int defaultResult = mrNone, QWidget* parent = nullptr);

    // The instance the program uses (a QtDialogs unless replaced).
    static Dialogs& current();
    // Replaces the current instance (nullptr restores the Qt one); returns the previous one.
    static Dialogs* setCurrent(Dialogs* dialogs);
};

// Puts `dialogs` in place for the lifetime of the object.
class ScopedDialogs {
  public:
    explicit ScopedDialogs(Dialogs& dialogs) : previous_(Dialogs::setCurrent(&dialogs)) {}
    ~ScopedDialogs() { Dialogs::setCurrent(previous_); }
    ScopedDialogs(const ScopedDialogs&) = delete;
    ScopedDialogs& operator=(const ScopedDialogs&) = delete;

  private:
    Dialogs* previous_;
};

}  // namespace ui
