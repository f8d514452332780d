#include "registration/vinculo_campos.h"

#include "common/caixa_alta.h"
#include "common/data_consulta.h"
#include "common/edit_mode.h"
#include "common/routines.h"
#include "controls/ev_date_edit.h"
#include "platform/dataset/dataset_error.h"
#include "platform/widgets/dialogs.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>

#include <algorithm>

namespace {

bool editando(const ds::ClientDataset& d) {
    return d.state() == ds::DatasetState::Edit || d.state() == ds::DatasetState::Insert;
}

bool contem(QLayoutItem* item, const QWidget* w) {
    if (!item) return false;
    if (item->widget() == w) return true;
    if (const QLayout* l = item->layout())
        for (int i = 0; i < l->count(); ++i)
            if (contem(l->itemAt(i), w)) return true;
    return false;
}

// "&Número:" as the user reads it: "Número".
QString textoDoRotulo(const QLabel* rotulo) {
    QString t = rotulo->text();
    t.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    t.remove(u'&');
    t.replace(u'\x01', u'&');
    t = t.trimmed();
    if (t.endsWith(u':')) t.chop(1);
    return t.trimmed();
}

// The label placed right before `w` in a box layout (a title over a memo).
const QLabel* rotuloAntes(const QLayout* l, const QWidget* w) {
    if (!l) return nullptr;
    for (int i = 0; i < l->count(); ++i) {
        QLayoutItem* item = l->itemAt(i);
        if (item->widget() == w) {
            if (i == 0 || !qobject_cast<const QBoxLayout*>(l)) return nullptr;
            return qobject_cast<const QLabel*>(l->itemAt(i - 1)->widget());
        }
        if (const QLabel* r = rotuloAntes(item->layout(), w)) return r;
    }
    return nullptr;
}

QString rotuloNoFormulario(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p; p = p->isWindow() ? nullptr : p->parentWidget()) {
        for (const QFormLayout* f : p->findChildren<QFormLayout*>()) {
            for (int r = 0; r < f->rowCount(); ++r) {
                if (!contem(f->itemAt(r, QFormLayout::FieldRole), w)) continue;
                const QLayoutItem* item = f->itemAt(r, QFormLayout::LabelRole);
                if (auto* rotulo = item ? qobject_cast<const QLabel*>(item->widget()) : nullptr)
                    return textoDoRotulo(rotulo);
            }
        }
    }
    for (const QLabel* rotulo : w->window()->findChildren<QLabel*>())
        if (rotulo->buddy() == w) return textoDoRotulo(rotulo);
    for (const QWidget* p = w->parentWidget(); p; p = p->isWindow() ? nullptr : p->parentWidget())
        if (const QLabel* rotulo = rotuloAntes(p->layout(), w)) return textoDoRotulo(rotulo);
    return {};
}

// Brings forward the tab pages (and stacked pages) that hold `w`, so that it can take the focus.
void mostraPagina(QWidget* w) {
    for (QWidget* a = w; a && !a->isWindow(); a = a->parentWidget()) {
        auto* pilha = qobject_cast<QStackedWidget*>(a->parentWidget());
        if (!pilha) continue;
        if (auto* abas = qobject_cast<QTabWidget*>(pilha->parentWidget()))
            abas->setCurrentWidget(a);
        else
            pilha->setCurrentWidget(a);
    }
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

namespace {

// QLineEdit's own maximum: no limit.
constexpr int kSemLimite = 32767;
// The typing limit of an edit bound to a text field, kept on it, and the limit its screen gave it.
const char* const kLarguraProperty = "larguraDoCampo";
const char* const kLimiteTelaProperty = "limiteDaTela";

}  // namespace

bool VinculoCampos::DataVazia(const QString& texto) {
    return SoNumeros(texto).isEmpty();
}

void VinculoCampos::liga(QLineEdit* edit, const QString& campo) {
    if (auto* data = qobject_cast<controls::TEvDBDateEdit*>(edit)) {
        liga(data, campo);
        return;
    }
    // The screen's own limit of typing; a text field's size lowers it when it is shown.
    edit->setProperty(kLimiteTelaProperty, edit->maxLength());
    edit->installEventFilter(this);
    liga(edit, campo, Tipo::Texto);
    connect(edit, &QLineEdit::textChanged, this, [this, edit] {
        limita(edit);
        // A single line: a pasted tab or line break is a space (the edit writes it again). Read from
        // the edit: an upper-case edit may have rewritten it before this signal's text arrives.
        if (!mostrando_) {
            int cursor = edit->cursorPosition();
            if (const QString texto = edit->text(), linha = TextoUmaLinha(texto, &cursor); linha != texto) {
                edit->setText(linha);
                edit->setCursorPosition(cursor);
                return;
            }
        }
        alterado(edit);
    });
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
    ligacoes_.push_back({edit, campo, Tipo::EditData, false, {}});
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
    ligacoes_.push_back({w, campo, tipo, false, {}});
    mostra(ligacoes_.back());
}

QString VinculoCampos::textoDe(const Ligacao& l) const {
    if (auto* e = qobject_cast<QLineEdit*>(l.widget.data())) return e->text();
    if (auto* m = qobject_cast<QPlainTextEdit*>(l.widget.data())) return m->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(l.widget.data())) return c->currentText();
    return {};
}

void VinculoCampos::mostra(Ligacao& l) {
    if (!l.widget || l.tipo == Tipo::EditData) return;  // a date edit follows the dataset itself
    QString texto;
    ds::Field* f = nullptr;
    if (ds_ && ds_->active() && !(ds_->isEmpty() && ds_->state() == ds::DatasetState::Browse))
        f = ds_->findField(l.campo);
    if (l.pendente) {
        // The refused text stays until the field itself is changed.
        if (f && editando(*ds_) && f->value() == l.valor) return;
        l.pendente = false;
    }
    if (f) texto = f->isNull() ? QString() : f->displayText();
    mostrando_ = true;
    if (auto* e = qobject_cast<QLineEdit*>(l.widget.data())) {
        if (f && l.tipo == Tipo::Texto &&
            (f->dataType() == ds::FieldType::String || f->dataType() == ds::FieldType::FixedChar)) {
            if (f->size() > 0)
                e->setProperty(kLarguraProperty, std::min(f->size(), e->property(kLimiteTelaProperty).toInt()));
            // A fixed text comes padded to its width: shown without the blanks, so that the edit
            // has room for what the clerk types (the field pads it again).
            if (f->dataType() == ds::FieldType::FixedChar) texto = ds::convert::withoutTrailingBlanks(texto);
        }
        if (e->text() != texto) e->setText(texto);
        limita(e);
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(l.widget.data())) {
        if (m->toPlainText() != texto) m->setPlainText(texto);
    } else if (auto* c = qobject_cast<QComboBox*>(l.widget.data())) {
        c->setCurrentIndex(c->findText(texto));
    }
    mostrando_ = false;
}

void VinculoCampos::limita(QLineEdit* edit) {
    const int largura = edit->property(kLarguraProperty).toInt();
    if (largura <= 0) return;
    // Lowered only while the text fits: a lower limit would cut it.
    const int limite = edit->text().size() <= largura ? largura : kSemLimite;
    if (edit->maxLength() != limite) edit->setMaxLength(limite);
}

bool VinculoCampos::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit || edit->property(kLarguraProperty).toInt() <= 0) return QObject::eventFilter(watched, event);
    // Whatever pastes into the edit (the keys, the context menu, the middle button, a drop) finds no
    // limit: QLineEdit would cut the paste to it without a word. The text is limited again once it
    // fits; the save refuses one that does not.
    bool colagem = false;
    switch (event->type()) {
        case QEvent::KeyPress:
            colagem = static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste);
            break;
        case QEvent::ContextMenu:
        case QEvent::Drop:
            colagem = true;
            break;
        case QEvent::MouseButtonRelease:
            colagem = static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
            break;
        default:
            break;
    }
    if (colagem) {
        edit->setMaxLength(kSemLimite);
        // After the keys' paste (nothing pasted leaves the limit off until the next change).
        if (event->type() == QEvent::KeyPress)
            QMetaObject::invokeMethod(
                this, [this, e = QPointer<QLineEdit>(edit)] { if (e) limita(e); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void VinculoCampos::atualiza() {
    if (escrevendo_) return;
    for (Ligacao& l : ligacoes_) mostra(l);
}

void VinculoCampos::esquecePendentes() {
    for (Ligacao& l : ligacoes_) l.pendente = false;
}

void VinculoCampos::escreve(Ligacao& l, bool estrito) {
    ds::Field* f = ds_->findField(l.campo);
    if (!f || !l.widget) return;
    const QString texto = textoDe(l);
    const bool vazio = l.tipo == Tipo::Data ? DataVazia(texto) : texto.isEmpty();
    l.pendente = false;
    if (vazio) {
        if (!f->isNull()) f->clear();
        return;
    }
    if (estrito) {
        f->setTypedText(texto);
        return;
    }
    try {
        f->setTypedText(texto);
    } catch (const std::exception&) {
        // Not taken yet (a date or a number being typed, a letter in a number): the widget keeps
        // the text and gravaPendentes tells why the field refuses it.
        l.pendente = true;
        l.valor = f->value();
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
        for (Ligacao& l : ligacoes_)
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

bool VinculoCampos::gravaPendentes() {
    if (!ds_ || !editando(*ds_)) return true;
    for (Ligacao& l : ligacoes_) {
        if (l.tipo == Tipo::EditData) {
            gravaData(l);
            continue;
        }
        try {
            escreve(l, true);
        } catch (const ds::DatasetError& e) {
            if (!e.hasFieldProblem() || !l.widget) throw;
            // The widget keeps the text as typed, shown until it is corrected.
            if (ds::Field* f = ds_->findField(l.campo)) {
                l.pendente = true;
                l.valor = f->value();
            }
            ui::Dialogs::current().warning(QStringLiteral("Atenção"),
                                           e.problemMessage(RotuloDoCampo(l.widget, ds_->findField(l.campo))),
                                           l.widget->window());
            mostraPagina(l.widget);
            l.widget->setFocus();
            return false;
        }
    }
    return true;
}

bool VinculoCampos::periodoEmOrdem(controls::TEvDBDateEdit* inicio, const QString& rotuloInicio,
                                   controls::TEvDBDateEdit* fim, const QString& rotuloFim) {
    if (!gravaPendentes()) return false;
    const ds::Field* de = inicio->Field();
    const ds::Field* ate = fim->Field();
    if (!de || !ate) return true;
    const QString motivo = RecusaPeriodoInvertido(de->asDate(), rotuloInicio, ate->asDate(), rotuloFim);
    if (motivo.isEmpty()) return true;
    ui::Dialogs::current().warning(QStringLiteral("Atenção"), motivo, fim->window());
    mostraPagina(fim);
    fim->setFocus();
    return false;
}

QString VinculoCampos::RotuloDoCampo(const QWidget* widget, const ds::Field* campo) {
    if (widget) {
        const QString rotulo = rotuloNoFormulario(widget);
        if (!rotulo.isEmpty()) return rotulo;
    }
    return campo ? campo->displayLabel() : QString();
}
