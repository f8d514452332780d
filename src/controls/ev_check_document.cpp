/*
 * Keeps a document number together with the verdict of a validator function and guards an
 * associated edit through an event filter. Storing a new number reruns the validator, so the flag
 * follows the text. The filter checks the edit's own current text on exit, independently of the
 * stored number. The two concrete components differ in the validator they hand to the base class.
 */
#include "controls/ev_check_document.h"

#include "controls/check_digits.h"

#include "common/saida_campo.h"

#include <QApplication>
#include <QEvent>

namespace controls {

EvCheckDocument::EvCheckDocument(Validator validator, QObject* parent)
    : QObject(parent), validator_(validator) {}

EvCheckDocument::~EvCheckDocument() {
    release();
}

void EvCheckDocument::setValid(bool /*ignored*/) {
    valid_ = validator_(text_);
}

void EvCheckDocument::setStoredText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    valid_ = validator_(text_);
}

void EvCheckDocument::release() {
    if (associate_) associate_->removeEventFilter(this);
}

void EvCheckDocument::setAssociate(QLineEdit* edit) {
    if (edit == associate_) return;
    // The old edit loses the filter before the pointer is overwritten, because afterwards it could
    // no longer be reached from here.
    release();
    associate_ = edit;
    if (associate_) associate_->installEventFilter(this);
}

bool EvCheckDocument::eventFilter(QObject* watched, QEvent* event) {
    // The event first: comparing with the QPointer casts the watched object to a QLineEdit, which a
    // dying edit no longer is.
    if (!SaidaDoUsuario(watched, event, QLineEdit::staticMetaObject) || watched != associate_) return false;
    QLineEdit* edit = associate_;
    if (validator_(edit->text())) return false;  // the edit's own exit handling runs

    if (OnError)
        OnError(edit);
    else
        QApplication::beep();
    edit->selectAll();
    edit->setFocus();
    return true;
}

TEvCheckCPF::TEvCheckCPF(QObject* parent) : EvCheckDocument(&IsValidCpf, parent) {}

bool TEvCheckCPF::IsValid(QStringView text) {
    return IsValidCpf(text);
}

TEvCheckCNPJ::TEvCheckCNPJ(QObject* parent) : EvCheckDocument(&IsValidCnpj, parent) {}

bool TEvCheckCNPJ::IsValid(QStringView text) {
    return IsValidCnpj(text);
}

}  // namespace controls
