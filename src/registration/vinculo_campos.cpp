#include "registration/vinculo_campos.h"

#include "common/edit_mode.h"
#include "common/routines.h"
#include "controls/ev_date_edit.h"
#include "platform/dataset/dataset_error.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

bool editando(const ds::ClientDataset& d) {
    return d.state() == ds::DatasetState::Edit || d.state() == ds::DatasetState::Insert;
}

}  // namespace

VinculoCampos::VinculoCampos(ds::ClientDataset& Dados, QObject* parent) : QObject(parent), ds_(&Dados) {
    ds_->addObserver(this);
}

VinculoCampos::~VinculoCampos() {
    if (!ds_) return;  // gone first: it has let the date edits go itself
    // The date edits observe the dataset themselves: they need it no longer than this binding.
    for (const Ligacao& l : ligacoes_)
        if (auto* e = qobject_cast<controls::TEvDBDateEdit*>(l.widget.data());
            e && l.tipo == Tipo::EditData && e->DataSource() == ds_)
            e->setDataSource(nullptr);
}

controls::TEvDBDateEdit* EditDataNomeado(QWidget* pai, const char* nome) {
    auto* e = new controls::TEvDBDateEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setShowButton(true);
    return e;
}

bool VinculoCampos::DataVazia(const QString& texto) {
    return SoNumeros(texto).isEmpty();
}

void VinculoCampos::liga(QLineEdit* edit, const QString& campo) {
    if (auto* data = qobject_cast<controls::TEvDBDateEdit*>(edit)) {
        liga(data, campo);
        return;
    }
    liga(edit, campo, Tipo::Texto);
    connect(edit, &QLineEdit::textChanged, this, [this, edit] { alterado(edit); });
}

void VinculoCampos::ligaData(QLineEdit* edit, const QString& campo) {
    if (auto* data = qobject_cast<controls::TEvDBDateEdit*>(edit)) {
        liga(data, campo);  // keeps its own mask
        return;
    }
    edit->setInputMask(QStringLiteral("99/99/9999;_"));
    liga(edit, campo, Tipo::Data);
    connect(edit, &QLineEdit::textChanged, this, [this, edit] { alterado(edit); });
}

void VinculoCampos::liga(controls::TEvDBDateEdit* edit, const QString& campo) {
    edit->setDataSource(ds_);
    edit->setDataField(campo);  // also the "dataField" property of the edit modes
    ligacoes_.push_back({edit, campo, Tipo::EditData});
}

void VinculoCampos::liga(QPlainTextEdit* memo, const QString& campo) {
    liga(memo, campo, Tipo::Memo);
    connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] { alterado(memo); });
}

void VinculoCampos::liga(QComboBox* combo, const QString& campo) {
    liga(combo, campo, Tipo::Combo);
    connect(combo, &QComboBox::currentTextChanged, this, [this, combo] { alterado(combo); });
}

void VinculoCampos::liga(QWidget* w, const QString& campo, Tipo tipo) {
    w->setProperty(kDataFieldProperty, campo);
    ligacoes_.push_back({w, campo, tipo});
    mostra(ligacoes_.back());
}

QString VinculoCampos::textoDe(const Ligacao& l) const {
    if (auto* e = qobject_cast<QLineEdit*>(l.widget.data())) return e->text();
    if (auto* m = qobject_cast<QPlainTextEdit*>(l.widget.data())) return m->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(l.widget.data())) return c->currentText();
    return {};
}

void VinculoCampos::mostra(const Ligacao& l) {
    if (!l.widget || l.tipo == Tipo::EditData) return;  // a date edit follows the dataset itself
    QString texto;
    if (ds_ && ds_->active() && !(ds_->isEmpty() && ds_->state() == ds::DatasetState::Browse)) {
        if (ds::Field* f = ds_->findField(l.campo)) texto = f->isNull() ? QString() : f->displayText();
    }
    mostrando_ = true;
    if (auto* e = qobject_cast<QLineEdit*>(l.widget.data())) {
        if (e->text() != texto) e->setText(texto);
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(l.widget.data())) {
        if (m->toPlainText() != texto) m->setPlainText(texto);
    } else if (auto* c = qobject_cast<QComboBox*>(l.widget.data())) {
        c->setCurrentIndex(c->findText(texto));
    }
    mostrando_ = false;
}

void VinculoCampos::atualiza() {
    if (escrevendo_) return;
    for (const Ligacao& l : ligacoes_) mostra(l);
}

void VinculoCampos::escreve(const Ligacao& l, bool estrito) {
    ds::Field* f = ds_->findField(l.campo);
    if (!f || !l.widget) return;
    const QString texto = textoDe(l);
    const bool vazio = l.tipo == Tipo::Data ? DataVazia(texto) : texto.isEmpty();
    if (vazio) {
        if (!f->isNull()) f->clear();
        return;
    }
    if (estrito) {
        f->setAsString(texto);
        return;
    }
    try {
        f->setAsString(texto);
    } catch (const std::exception&) {
        // An incomplete text (a date being typed): written by gravaPendentes.
    }
}

void VinculoCampos::alterado(QWidget* w) {
    if (mostrando_ || !ds_ || !ds_->active()) return;
    // Only what the user changes in an enabled widget puts the row in edit state.
    if (!editando(*ds_) && (!w->isEnabled() || ds_->isEmpty())) return;
    // The widget keeps the text being typed: no refresh from the field meanwhile.
    escrevendo_ = true;
    try {
        if (!editando(*ds_)) ds_->edit();
        for (const Ligacao& l : ligacoes_)
            if (l.widget == w) escreve(l, false);
    } catch (...) {
        escrevendo_ = false;
        throw;
    }
    escrevendo_ = false;
}

void VinculoCampos::gravaData(const Ligacao& l) {
    auto* e = qobject_cast<controls::TEvDBDateEdit*>(l.widget.data());
    if (!e || e->UpdateRecord()) return;
    // Refused: the edit ran its date error and keeps the focus; the save stops with the field's
    // own error, as for a text the other widgets cannot write.
    throw ds::DatasetError(ds::DatasetError::Kind::InvalidDate,
                           QLatin1Char('\'') + e->text() + QStringLiteral("' is not a valid date"),
                           ds_->name());
}

void VinculoCampos::gravaPendentes() {
    if (!ds_ || !editando(*ds_)) return;
    for (const Ligacao& l : ligacoes_) {
        if (l.tipo == Tipo::EditData)
            gravaData(l);
        else
            escreve(l, true);
    }
}
