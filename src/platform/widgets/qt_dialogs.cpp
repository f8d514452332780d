/*
 * Builds a QMessageBox from a request and runs it modally. build() stores the modal result of each
 * button as a property on it, and show() reads it back from the button clicked, so the program's
 * numbers never depend on the codes of QMessageBox.
 */
#include "qt_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace ui {

namespace {

QMessageBox::Icon iconOf(DlgType type) {
    switch (type) {
        case DlgType::Warning:
            return QMessageBox::Warning;
        case DlgType::Error:
            return QMessageBox::Critical;
        case DlgType::Information:
            return QMessageBox::Information;
        case DlgType::Confirmation:
            return QMessageBox::Question;
        case DlgType::Custom:
            return QMessageBox::NoIcon;
    }
    // Reached only by a value outside the enumeration; without a default label the compiler can
    // warn of a kind not handled.
    return QMessageBox::NoIcon;
}

// The role guides where the platform places a button; the result returned does not come from it.
QMessageBox::ButtonRole roleOf(int result) {
    switch (result) {
        case mrOk:
        case mrYes:
        case mrYesToAll:
        case mrAll:
        case mrRetry:
        case mrIgnore:
            return QMessageBox::AcceptRole;
        case mrNo:
        case mrNoToAll:
            return QMessageBox::RejectRole;
        case mrHelp:
            return QMessageBox::HelpRole;
        default:
            return QMessageBox::RejectRole;
    }
}

}  // namespace

QMessageBox* QtDialogs::build(const MessageRequest& request) {
    auto* box = new QMessageBox(request.parent);
    box->setIcon(iconOf(request.type));
    box->setWindowTitle(request.caption);
    // Messages break lines with CR, CR LF or LF; the label wants LF.
    QString text = request.text;
    // CR LF goes first; in the other order one such break would become two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Text that looks like markup is shown as written.
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    std::vector<MessageButton> buttons = request.buttons;
    // Without this, QMessageBox would supply a button of its own, lacking the property that show()
    // reads.
    if (buttons.empty()) buttons.push_back({mrOk, QStringLiteral("OK")});
    QPushButton* escape = nullptr;
    for (const MessageButton& b : buttons) {
        QPushButton* button = box->addButton(b.caption, roleOf(b.result));
        button->setProperty("modalResult", b.result);
        // With mrNone, the missing default is true only for the first button, which therefore gets
        // it.
        if (b.result == request.defaultResult || (request.defaultResult == mrNone && !box->defaultButton()))
            box->setDefaultButton(button);
        // The last match wins: with Yes, No and Cancel in that order, Esc gives mrCancel.
        if (b.result == mrCancel || b.result == mrNo || b.result == mrClose) escape = button;
    }
    if (buttons.size() == 1) escape = box->defaultButton();
    if (escape) box->setEscapeButton(escape);
    return box;
}

int QtDialogs::show(const MessageRequest& request) {
    // The box is deleted here even when it has a parent, so boxes do not pile up on a long-lived
    // window.
    std::unique_ptr<QMessageBox> box(build(request));
    if (!request.parent) QApplication::setActiveWindow(box.get());
    box->exec();
    QAbstractButton* clicked = box->clickedButton();
    // No button was recorded, so the answer is mrCancel even if the box did not offer it.
    if (!clicked) return mrCancel;
    return clicked->property("modalResult").toInt();
}

}  // namespace ui
