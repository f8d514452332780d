/*
 * Turns the short calls for message boxes into a MessageRequest and passes it to the virtual
 * show() of the dialogs object they are called on. The instance in use sits in one pointer for the
 * whole program, with a Qt one standing behind it while that pointer is null.
 */
#include "dialogs.h"

#include "qt_dialogs.h"

namespace ui {

namespace {

// Not owned: whoever sets it keeps the object alive until it is replaced.
Dialogs* g_current = nullptr;

// Built at the first call that needs it and kept until the program ends.
Dialogs& qtDialogs() {
    static QtDialogs instance;
    return instance;
}

}  // namespace

std::vector<MessageButton> MessageRequest::standardButtons(DlgButtons set) {
    struct Standard {
        DlgButton button;
        int result;
        const char* caption;
    };
    // The order of this table, not the bit values, decides the display order: mbCancel | mbYes
    // gives "&Sim", then "Cancelar". Bits without a row add no button.
    static const Standard order[] = {
        {mbYes, mrYes, "&Sim"},
        {mbNo, mrNo, "&Não"},
        {mbOK, mrOk, "OK"},
        {mbCancel, mrCancel, "Cancelar"},
        {mbAbort, mrAbort, "&Abortar"},
        {mbRetry, mrRetry, "&Repetir"},
        {mbIgnore, mrIgnore, "&Ignorar"},
        {mbAll, mrAll, "&Todos"},
        {mbNoToAll, mrNoToAll, "N&ão para Todos"},
        {mbYesToAll, mrYesToAll, "Sim para &Todos"},
        {mbHelp, mrHelp, "&Ajuda"},
        {mbClose, mrClose, "&Fechar"},
    };
    std::vector<MessageButton> buttons;
    for (const Standard& s : order)
        if (set & s.button) buttons.push_back({s.result, QString::fromUtf8(s.caption)});
    return buttons;
}

QStringList MessageRequest::buttonCaptions() const {
    QStringList captions;
    for (const MessageButton& b : buttons) captions << b.caption;
    return captions;
}

bool MessageRequest::hasButton(int result) const {
    for (const MessageButton& b : buttons)
        if (b.result == result) return true;
    return false;
}

int Dialogs::message(const QString& caption, const QString& text, DlgType type, DlgButtons buttons,
                     int defaultResult, QWidget* parent) {
    MessageRequest r;
    r.caption = caption;
    r.text = text;
    r.type = type;
    r.buttons = MessageRequest::standardButtons(buttons);
    r.defaultResult = defaultResult;
    r.parent = parent;
    return show(r);
}

void Dialogs::information(const QString& caption, const QString& text, QWidget* parent) {
    message(caption, text, DlgType::Information, mbOK, mrOk, parent);
}

void Dialogs::warning(const QString& caption, const QString& text, QWidget* parent) {
    message(caption, text, DlgType::Warning, mbOK, mrOk, parent);
}

void Dialogs::error(const QString& caption, const QString& text, QWidget* parent) {
    message(caption, text, DlgType::Error, mbOK, mrOk, parent);
}

bool Dialogs::question(const QString& caption, const QString& text, bool defaultNo, QWidget* parent) {
    // Whatever is not mrYes counts as No, including the mrCancel of a box closed without a button.
    return message(caption, text, DlgType::Confirmation, mbYesNo, defaultNo ? mrNo : mrYes, parent) == mrYes;
}

// Looked up at each call, so a replacement takes effect from the next call; a reference kept by a
// caller does not follow it.
Dialogs& Dialogs::current() {
    return g_current ? *g_current : qtDialogs();
}

// The returned pointer may be null, and passing it back restores that state. Nested replacements
// must therefore be undone in reverse order.
Dialogs* Dialogs::setCurrent(Dialogs* dialogs) {
    Dialogs* previous = g_current;
    g_current = dialogs;
    return previous;
}

}  // namespace ui
