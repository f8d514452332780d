/*
 * Links an entity code field to its name label and optional picker button, and fills the entity
 * and month combos whose text is later parsed back into query values. Leaving the field runs a
 * lookup in TABEMPRESA: a hit updates the label and emits entidadeEncontrada, a miss opens the
 * picker, which ends in the same signal if an entity is chosen. The combo readers depend on the
 * fixed-width prefixes written by the fill functions, so the two sides must change together.
 * Lookups and fills run through the data module's shared datasets CdsAux2 and CdsAux, replacing
 * whatever query these held.
 */
#include "registration/entidade.h"

#include "common/frm_loc_empresa.h"
#include "common/routines.h"
#include "common/saida_campo.h"
#include "common/sql_filters.h"
#include "data/data_module.h"
#include "data/suite_settings.h"
#include "export/parametros_kavro.h"
#include "platform/system/ini_file.h"
#include "platform/widgets/dialogs.h"
#include "registration/recusa_campo.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

namespace {

// A code the INTEGER column can hold: up to nine digits.
bool codigoValido(const QString& codigo) {
    // The nine-digit limit keeps the largest code, 999999999, below the 32-bit maximum of
    // 2147483647, so a later toInt() on an accepted code cannot overflow.
    return !codigo.isEmpty() && codigo.size() <= 9 &&
           std::all_of(codigo.begin(), codigo.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

std::optional<QString> LocalizaEntidade(TDM& dm, const QString& codigo) {
    // Anything else is no entity, and never reaches the query.
    if (!codigoValido(codigo.trimmed())) return std::nullopt;
    ds::ClientDataset& aux = dm.CdsAux2;
    aux.close();
    aux.setCommandText(QStringLiteral("select empresa,nome from TABEMPRESA where empresa = ") +
                       TextoSql(codigo) + QStringLiteral(" "));
    aux.open();
    // CdsAux2 stays open on both ways out; the close() before setCommandText is what readies it
    // for the next lookup.
    if (aux.isEmpty()) return std::nullopt;
    return aux.fieldByName(QStringLiteral("NOME")).asString();
}

// Returns a reference to one static function, so assigning to the result replaces the picker for
// every later call. The default shows the modal search dialog on the global DM connection and
// gives nullopt when it is cancelled.
SeletorEntidade& EscolheEntidade() {
    static SeletorEntidade seletor = [](QWidget* owner) -> std::optional<EntidadeEscolhida> {
        TFrmLocEmpresa picker(DM->Conexao, owner);
        if (picker.exec() != QDialog::Accepted) return std::nullopt;
        return EntidadeEscolhida{picker.Empresa(), picker.Nome()};
    };
    return seletor;
}

// The edit is the QObject parent, so the link is destroyed with it and ConfereEntidades can find
// it by searching the form's children.
LigacaoEntidade::LigacaoEntidade(TDM& dm, QLineEdit* edit, QToolButton* botao, QLabel* rotulo,
                                 bool somenteDigitos)
    : QObject(edit), dm_(dm), edit_(edit), botao_(botao), rotulo_(rotulo) {
    edit->installEventFilter(this);
    edit->setProperty("somenteDigitos", somenteDigitos);
    if (botao) connect(botao, &QToolButton::clicked, this, &LigacaoEntidade::botaoClick);
}

bool LigacaoEntidade::eventFilter(QObject* watched, QEvent* event) {
    // The event first: comparing with the QPointer casts the watched object to a QLineEdit, which a
    // dying edit no longer is.
    if (SaidaDoUsuario(watched, event, QLineEdit::staticMetaObject)) {
        if (watched == edit_) saidaEdit();
    } else if (event->type() == QEvent::KeyPress && watched == edit_ &&
               edit_->property("somenteDigitos").toBool()) {
        auto* k = static_cast<QKeyEvent*>(event);
        const QString t = k->text();
        const bool digito = t.size() == 1 && t[0] >= QLatin1Char('0') && t[0] <= QLatin1Char('9');
        // Only printable text is swallowed: a letter is dropped, while Ctrl+C, whose text is a
        // control character, and arrow keys, which have no text, go through to the edit.
        if (!t.isEmpty() && !digito && k->key() != Qt::Key_Backspace && t[0].isPrint()) return true;
    }
    return QObject::eventFilter(watched, event);
}

// A blank field is left alone, and its label keeps the previous name. With an unknown code the
// label is cleared first, so cancelling the picker leaves no name beside a code it does not belong
// to.
void LigacaoEntidade::saidaEdit() {
    if (!edit_ || EstaVazio(edit_->text())) return;
    const QString codigo = edit_->text().trimmed();
    if (const auto nome = LocalizaEntidade(dm_, codigo)) {
        if (rotulo_) rotulo_->setText(*nome);
        emit entidadeEncontrada(codigo.toInt(), *nome);
    } else if (botao_) {
        if (rotulo_) rotulo_->clear();
        // click() reaches botaoClick through the connection made in the constructor, and does
        // nothing while the button is disabled. Without a button the picker is opened directly.
        botao_->click();
    } else {
        if (rotulo_) rotulo_->clear();
        botaoClick();
    }
}

// Checks the code again without opening the picker; a blank field passes, so a required entity has
// to be enforced elsewhere.
bool LigacaoEntidade::confere() {
    if (!edit_ || EstaVazio(edit_->text())) return true;
    if (LocalizaEntidade(dm_, edit_->text().trimmed())) return true;
    if (rotulo_) rotulo_->clear();
    return RecusaCampo(edit_, edit_->text(),
                       QStringLiteral("não há entidade com esse código; digite o código de uma entidade "
                                      "cadastrada ou escolha-a com o botão ao lado"));
}

// Stops at the first field that fails, so at most one refusal is raised per call.
bool ConfereEntidades(QWidget* form) {
    for (LigacaoEntidade* l : form->findChildren<LigacaoEntidade*>())
        if (!l->confere()) return false;
    return true;
}

void LigacaoEntidade::botaoClick() {
    QWidget* owner = edit_ ? edit_->window() : nullptr;
    if (const auto escolhida = EscolheEntidade()(owner)) {
        if (edit_) edit_->setText(QString::number(escolhida->empresa));
        if (rotulo_) rotulo_->setText(escolhida->nome);
        emit entidadeEncontrada(escolhida->empresa, escolhida->nome);
    }
    // Runs after a cancelled picker too, so the user returns to the field either way.
    if (edit_ && edit_->isEnabled()) {
        // The focus comes back without a second lookup.
        edit_->removeEventFilter(this);
        edit_->setFocus();
        edit_->installEventFilter(this);
    }
}

namespace {

QString arquivoEscolhas() {
    return Retorna_Caminho(QStringLiteral("D")) + QString::fromLatin1(kArquivoParametros);
}

}  // namespace

// Text that does not parse as a number yields 0, which selects the first item, not an empty
// selection.
int IndiceSalvoExportacao(const QString& chave) {
    const sys::IniFile ini(arquivoEscolhas());
    bool ok = false;
    const int v = ini.readString(QStringLiteral("KAVRO"), chave).trimmed().toInt(&ok);
    return ok ? v : 0;
}

void AvisaEscolhasExportacao(QWidget* janela) {
    const ParametrosKavro p = ParametrosKavro::Le(arquivoEscolhas());
    if (!p.Erro.isEmpty()) ui::Dialogs::current().warning(QStringLiteral("Atenção"), p.Aviso(), janela);
}

void PreencheComboEntidade(TDM& dm, QComboBox* combo, bool preseleciona) {
    // Blocks the combo's signals until the function returns, so clearing, filling and preselecting
    // trigger no change handlers.
    const QSignalBlocker bloqueio(combo);
    combo->clear();
    ds::ClientDataset& aux = dm.CdsAux;
    aux.close();
    aux.setCommandText(QStringLiteral("SELECT * FROM TABEMPRESA ORDER BY EMPRESA "));
    aux.open();
    for (aux.first(); !aux.eof(); aux.next())
        combo->addItem(InteiroComZeros(aux.fieldByName(QStringLiteral("EMPRESA")).asInteger(), 4) +
                       QStringLiteral(" - ") + aux.fieldByName(QStringLiteral("NOME")).asString());
    aux.close();
    const int indice = preseleciona ? IndiceSalvoExportacao(QStringLiteral("COMBOTIPOENT")) : -1;
    // A saved index outside the list leaves nothing selected: with three entities, a saved 5 gives
    // -1, and so does 0 when the table is empty.
    combo->setCurrentIndex(indice >= 0 && indice < combo->count() ? indice : -1);
}

void PreencheComboMes(QComboBox* combo, bool preseleciona) {
    static const char* const meses[] = {"JANEIRO",  "FEVEREIRO", "MARÇO",    "ABRIL",
                                        "MAIO",     "JUNHO",     "JULHO",    "AGOSTO",
                                        "SETEMBRO", "OUTUBRO",   "NOVEMBRO", "DEZEMBRO"};
    const QSignalBlocker bloqueio(combo);
    combo->clear();
    for (int m = 0; m < 12; ++m)
        combo->addItem(InteiroComZeros(m + 1, 2) + QStringLiteral(" - ") + QString::fromUtf8(meses[m]));
    const int indice = preseleciona ? IndiceSalvoExportacao(QStringLiteral("COMBOMES")) : -1;
    combo->setCurrentIndex(indice >= 0 && indice < combo->count() ? indice : -1);
}

// Reads the code back from the four-character prefix: "0012 - NOME" gives 12. Blank text or a
// non-numeric prefix gives nullopt.
std::optional<int> EntidadeDoCombo(const QComboBox* combo) {
    if (!combo || EstaVazio(combo->currentText())) return std::nullopt;
    bool ok = false;
    const int n = combo->currentText().left(4).trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return n;
}

// Builds a fragment to append to an existing WHERE clause: entity 12 with alias "c" gives " and
// c.empresa = '12'". With no entity chosen it is empty, so the query is not restricted by entity.
QString CondicaoEntidade(const QComboBox* combo, const QString& alias) {
    const auto n = EntidadeDoCombo(combo);
    if (!n) return {};
    const QString coluna = alias.isEmpty() ? QStringLiteral("empresa") : alias + QStringLiteral(".empresa");
    return QStringLiteral(" and ") + coluna + QStringLiteral(" = '") + QString::number(*n) +
           QStringLiteral("'");
}

// Keeps the leading zero, so "03 - MARÇO" gives "03" as text; no selection gives an empty string.
QString MesDoCombo(const QComboBox* combo) {
    if (!combo || combo->currentIndex() < 0) return {};
    return combo->currentText().left(2);
}
