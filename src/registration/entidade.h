#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;
class TDM;

// The entity of a registration screen: the entity edit with its lookup and picker, and the
// entity combo of the grid-configuration screens.

// Name of the entity numbered by `codigo` (the edit's text), read with
// "select empresa,nome from TABEMPRESA where empresa = '" + codigo + "' " into DM.CdsAux2, which
// stays open on the row for screens that read more of it. nullopt when there is no such entity
// (a code that is not a number of up to nine digits is not looked up).
std::optional<QString> LocalizaEntidade(TDM& dm, const QString& codigo);

struct EntidadeEscolhida {
    int empresa = 0;
    QString nome;
};
// Shows the entity picker (TFrmLocEmpresa) modally over `owner`; nullopt when cancelled.
// Tests may replace it.
using SeletorEntidade = std::function<std::optional<EntidadeEscolhida>(QWidget* owner)>;
SeletorEntidade& EscolheEntidade();

// Wires an entity edit, its picker button and (optionally) its name label:
//   - leaving the edit: nothing when blank; an entity that exists shows its name in the label;
//     an unknown one clicks the button; nothing when the edit or its window is going;
//   - the button opens the picker; on OK the chosen number replaces the edit's text and the name
//     goes to the label; then the edit gets the focus when it is enabled;
//   - with `somenteDigitos` the edit accepts only the digits 0 to 9 (and erasing);
//   - an entity the lookup does not find empties the label, so a picker cancelled leaves no name.
// The edit's text is what the screen saves (bind the edit to the entity field); the record and
// Cadastro forms refuse at the save a code that is no entity of TABEMPRESA
// (ConfereEntidades).
class LigacaoEntidade : public QObject {
    Q_OBJECT
  public:
    LigacaoEntidade(TDM& dm, QLineEdit* edit, QToolButton* botao, QLabel* rotulo = nullptr,
                    bool somenteDigitos = false);

    // DbEmpresaExit: runs the lookup as when the edit loses the focus.
    void saidaEdit();
    // LocEmpresaClick
    void botaoClick();
    // Before a save: true for a blank edit or an entity of TABEMPRESA; otherwise one box naming
    // the field, the focus on it, and false.
    bool confere();

  signals:
    // The entity shown after a lookup or a pick (screens read more columns from DM.CdsAux2).
    void entidadeEncontrada(int empresa, const QString& nome);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    TDM& dm_;
    QPointer<QLineEdit> edit_;
    QPointer<QToolButton> botao_;
    QPointer<QLabel> rotulo_;
};

// Every entity edit of `form` before its save (each LigacaoEntidade in it): false after the box of
// the first that holds no entity.
bool ConfereEntidades(QWidget* form);

// The entity combo: one item per entity of "SELECT * FROM TABEMPRESA ORDER BY EMPRESA " (read
// through DM.CdsAux), written as the number with four digits, " - " and the name.
// With `preseleciona` the item whose index the export window saved (KAVROPARAM.INI of the data
// folder, [KAVRO] COMBOTIPOENT, default 0) is selected; an index beyond the list selects none.
// Without it no item is selected. Signals of the combo are blocked while filling.
void PreencheComboEntidade(TDM& dm, QComboBox* combo, bool preseleciona);
// The month combo "01 - JANEIRO" to "12 - DEZEMBRO", with the saved month (COMBOMES, default 0)
// selected when `preseleciona`.
void PreencheComboMes(QComboBox* combo, bool preseleciona);
// The entity number of the combo's text (its first four characters); nullopt for a blank combo.
std::optional<int> EntidadeDoCombo(const QComboBox* combo);
// " and " + alias + ".empresa = '" + number + "'" (alias empty: "empresa"), empty for a blank combo.
QString CondicaoEntidade(const QComboBox* combo, const QString& alias);
// The month "01".."12" of a month combo; empty when none is selected.
QString MesDoCombo(const QComboBox* combo);
// Index saved by the export window under `chave` of [KAVRO] in the data folder's KAVROPARAM.INI;
// 0 when missing or when the file was not read (see AvisaEscolhasExportacao).
int IndiceSalvoExportacao(const QString& chave);
// For the windows that preselect the export window's choices: tells the user once, over `janela`,
// that they were not used when KAVROPARAM.INI stands in the data folder but was not read (a link,
// not a regular file, larger than a settings file), naming the file and why.
void AvisaEscolhasExportacao(QWidget* janela);
