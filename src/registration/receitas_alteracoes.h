#pragma once

// Two grid-configuration screens of the court's codes:
//   TFrmConfigReceita  the court revenue code (RECDIS.COD_MS) of each budget revenue item, proposed
//                      from the court's revenue table and picked with TFrmPesqReceitasTCE;
//   TFrmDotacao        the court's type of each budget change (DESALD.TIPO_MS) of one entity and
//                      one month, saved with the DESALD balance trigger switched off.

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/dataset_table_model.h"
#include "platform/dataset/sql_provider.h"
#include "registration/frm_configuracao_grade.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QTableView;

namespace receitas_tce {

inline const QString kCaptionConfig = QStringLiteral("Configurar Rúbricas de Receita do Sistema");
inline const QString kCaptionPesquisa = QStringLiteral("Pesquisar Receitas TCE");
inline const QString kSomenteAnaliticas =
    QStringLiteral("Somente Selecione Contas Analíticas. Processo Cancelado!");

// Opens the court revenue table (CODIGO, ESPECIFICACAO, TIPO) of the table folder into Tabela,
// indexed by CODIGO. Raises tabelas_tce::ErroTabelaTce when it is missing or unreadable.
void AbreTabela(ds::ClientDataset& Tabela, const QString& PastaTabelas);

// The court code of a suite revenue code: the code without its last three characters when that
// text is a CODIGO of Tabela (opened by AbreTabela), else an empty text. Tabela's cursor moves.
QString CodigoTce(ds::ClientDataset& Tabela, const QString& Codre);

// The court code as COD_MS stores it: without its dots.
QString SemPontos(const QString& Codigo);

// Proposes COD_MS for every row of Itens (fields CODRE and COD_MS): the court code of its CODRE
// without dots, or an empty text when the court table lacks it. The proposals stay in the change
// log. Returns the number of codes found.
int PropoeCodigos(ds::ClientDataset& Itens, ds::ClientDataset& Tabela);

// Whether a row of the court table may be given to an item.
enum class Escolha {
    Permitida,
    Sintetica,  // TIPO "Sintética"
    Excluida,   // one of the two codes that are summary codes whatever their type says
};
Escolha ValidaEscolha(const QString& Tipo, const QString& Codigo);
// "A Conta de Receita " + code + " é uma conta sintética e não pode ser utilizada."
QString MensagemExcluida(const QString& Codigo);

// Filter expression of the picker's search text; empty for an empty text. Quotes in the text are
// doubled, so any text gives a valid expression.
QString FiltroPesquisa(const QString& Texto);

}  // namespace receitas_tce

namespace tipos_alteracao {

// The sixteen types of budget change offered in the grid, in order.
const QStringList& Tipos();
// Name of the trigger of DESALD the save switches off.
inline const QString kGatilho = QStringLiteral("TU_DESALD_SALDOFICHA");

}  // namespace tipos_alteracao

// ---- court revenue codes

struct DadosConfigReceita {
    explicit DadosConfigReceita(TDM& dm);
    ds::ClientDataset CdsConfigRec{QStringLiteral("CdsConfigRec")};
    ds::ClientDataset CdsRecTab{QStringLiteral("CdsRecTab")};
    ds::SqlProvider DspConfigRec;
    ds::SqlProvider DspRecTab;
};

class TFrmPesqReceitasTCE;

// Opened as an MDI child by "Config. Receitas". The grid is read-only: F3 opens a court-code picker
// (a further window each time, writing into the current item), DELETE clears the current item's
// court code; "Confirmar" saves the codes, "Fechar" drops what is not saved.
class TFrmConfigReceita : public DadosConfigReceita, public TFrmConfiguracaoGrade {
  public:
    // PastaTabelas: the court tables' folder; empty: the folder of path code "TD".
    explicit TFrmConfigReceita(TDM& dm, QWidget* owner = nullptr, const QString& PastaTabelas = {});
    ~TFrmConfigReceita() override;

    QLabel* LabelTeclas = nullptr;

    QString pastaTabelas() const;
    // F3: a new picker, shown without waiting; returned for the caller's convenience.
    TFrmPesqReceitasTCE* AbrePesquisa();
    // DELETE: clears the current item's court code when it has one.
    void ApagaCodigo();
    void DbgFichasTitleClick(int Coluna);

  protected:
    void carrega() override;
    void done(int resultado) override;
    bool teclaGrade(QKeyEvent* tecla) override;

  private:
    void propoeQuandoSemCodigos();
    QString pastaTabelas_;
};

// The court-code picker: the court table filtered by code or description; Enter or a double
// click writes the current row's code into the current item of the screen that opened it; Esc
// closes. Closing frees it.
class TFrmPesqReceitasTCE : public QDialog {
  public:
    TFrmPesqReceitasTCE(ds::ClientDataset& Itens, const QString& PastaTabelas, QWidget* owner);

    ds::ClientDataset CdsPesqRec{QStringLiteral("CdsPesqRec")};
    ds::DatasetTableModel* DsPesqRec = nullptr;
    QLineEdit* EdPesquisa = nullptr;
    QTableView* DBREC = nullptr;

    void FormShow();
    void EdPesquisaChange(const QString& Texto);
    // Enter or double click: true when the code was written (and the picker closed).
    bool Transfere();

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    ds::ClientDataset* itens_;
    QString pasta_;
};

// ---- budget-change types

struct DadosDotacao {
    explicit DadosDotacao(TDM& dm);
    ds::ClientDataset CdsDes{QStringLiteral("CdsDes")};
    ds::ClientDataset CdsFichas{QStringLiteral("CdsFichas")};
    ds::SqlProvider DspDes;
    ds::SqlProvider DspFichas;
};

// Opened modally by "Dotações": the type of change of each budget change of the fiscal year, for
// the entity and month of the combos, picked in the last column and saved by "Gravar".
class TFrmDotacao : public DadosDotacao, public TFrmConfiguracaoGrade {
  public:
    explicit TFrmDotacao(TDM& dm, QWidget* owner = nullptr);

    // Gravar: the change log applied with no error tolerated, with the trigger switched off
    // around the save; on both paths the trigger is switched on again. Raises (nothing applied)
    // when the trigger cannot be switched off.
    void BtnConfirmaClick();

  protected:
    void carrega() override;
    QString condicaoMes(const QString& mes) const override;
    void aposGravar() override;
};

// Switches the trigger off or on through DM.CdsAux ("ALTER TRIGGER " + name + " INACTIVE; " or
// " ACTIVE; ").
void AlternaGatilho(TDM& dm, const QString& Gatilho, bool Ativo);
