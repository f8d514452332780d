#pragma once

// Two grid-configuration screens of the balance sheet and the court's chart of accounts:
//   TFrmPcasp          the court account (CODIGO_TCE) and first-send month (ENVIADO_TCE) of each
//                      account of CONPLA_TCE, by hand, from the court's chart file or, for the
//                      month, for every account without one;
//   TFrmConfigVinculo  the balance-sheet line of each funding source of the budget items, for
//                      "ANEXO 13" or "ANEXO 14C" (table CADVINCULO_FR_BG_MS).

#include "common/routines.h"
#include "export/tabelas_tce.h"
#include "platform/dataset/client_dataset.h"
#include "platform/dataset/sql_provider.h"
#include "registration/frm_configuracao_grade.h"

#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;

namespace db {
class Connection;
}

namespace plano_tce {

inline const QString kArquivoPlano = tabelas_tce::kPlanoContas;
inline const QString kTitulo = QStringLiteral("Correlação do PCASP - Subanexo XX");

// The prefix that stands for an account code: its first nine characters (a shorter code whole)
// without their trailing zeros, trimmed. "111010000" gives "11101", "000000000" an empty text.
QString ObterParametro(const QString& Conta);

// Opens the court chart file (BALCO, BALCO_TCE) of the table folder into Plano, indexed by BALCO.
// Raises tabelas_tce::ErroTabelaTce when it is missing or unreadable.
void AbrePlano(ds::ClientDataset& Plano, const QString& PastaTabelas);

// The update that gives the court code of one row of the chart file to every account it covers.
QString ComandoCorrelacao(const QString& Balco, const QString& BalcoTce);

// Runs the update of every row of Plano (opened by AbrePlano) in ascending BALCO order, each
// statement on its own, so each account ends with the code of the most detailed row covering it.
// Progresso is called after each row with the number of rows done. A failing statement raises;
// the ones already run stay.
void CorrelacaoPadrao(db::Connection& Conexao, ds::ClientDataset& Plano,
                      const std::function<void(int)>& Progresso = {});

// The month edit's text as the fill uses it, by the one rule of a month kept as text: two digits,
// or an empty text when it is blank or no month "01" to "12".
using ::MesDoTexto;

// Gives Mes to every account of Contas whose ENVIADO_TCE is blank (edit, set, post); returns how
// many. The changes stay in the change log.
int CompletaMes(ds::ClientDataset& Contas, const QString& Mes);

}  // namespace plano_tce

namespace balanco_fontes {

inline const QString kAnexo13 = QStringLiteral("ANEXO 13");
inline const QString kAnexo14C = QStringLiteral("ANEXO 14C");
inline const QString kTitulo = QStringLiteral("Parametrizar Informação do Balanço com a Fonte de Recurso");

// The balance-sheet lines offered for each type (22 and 28 lines); empty for any other text.
const QStringList& LinhasAnexo13();
const QStringList& LinhasAnexo14C();
const QStringList& Linhas(const QString& Tipo);

// The distinct funding sources of the budget revenue and expense items with their line for Tipo.
QString ComandoFontes(const QString& Tipo);

// The stored mapping of Tipo, one "group/code=line" per row of CADVINCULO_FR_BG_MS in key order
// (a null line as "group/code" alone), read now on dm.Conexao (in its transaction when one is
// active).
QStringList LeMapeamento(TDM& dm, const QString& Tipo);

// Replaces the whole mapping of Tipo by the rows of Fontes (FONGRUPO, FONCODIGO, VINCULO), through
// DM.CdsAux in one transaction on DM.Conexao (started unless one is active, committed at the
// end), provided the stored mapping read first in that transaction is still `Lido` (LeMapeamento
// before the grid was loaded); otherwise another workstation saved the type meanwhile: the
// transaction is rolled back, nothing changes and Fontes is left as it is; false. A row without a
// line is written with an empty one. Any failure rolls the transaction back, so the type keeps
// its previous mapping, and raises.
bool GravaMapeamento(TDM& dm, const QString& Tipo, ds::ClientDataset& Fontes, const QStringList& Lido);

}  // namespace balanco_fontes

// ---- chart-of-accounts correlation

struct DadosPcasp {
    explicit DadosPcasp(TDM& dm);
    ds::ClientDataset CdsCon{QStringLiteral("CdsCon")};
    ds::SqlProvider DspCon;
};

// Opened modally by "PCASP". The grid edits CODIGO_TCE and ENVIADO_TCE; "Padrão CódigoTCE" writes
// the court codes of the chart file straight to the database; "OK" fills the month of the
// accounts without one in the list; "Gravar" saves the list, "Fechar" drops what is not saved.
// A cell typed is checked as the court files use it: the month "01" to "12" ("5" is kept as
// "05"), the court code nine digits (dots as typed) of an account of the chart file when the
// tables' folder holds it; anything else is refused in one box naming the column, the cell
// keeping its value. A value already stored out of its domain and not typed again is left as it
// is (the pre-export analysis names it); a stored month the rule reads ("5") goes as "05".
class TFrmPcasp : public DadosPcasp, public TFrmConfiguracaoGrade {
  public:
    // PastaTabelas: the court tables' folder; empty: the folder of path code "TD".
    explicit TFrmPcasp(TDM& dm, QWidget* owner = nullptr, const QString& PastaTabelas = {});

    QPushButton* BtnPadrao = nullptr;
    QLineEdit* EdMes = nullptr;
    QPushButton* BtnOk = nullptr;
    QProgressBar* Gauge = nullptr;

    QString pastaTabelas() const;
    // "Padrão CódigoTCE": a missing file or a failing statement raises (global handler).
    void BtnPadraoClick();
    void BtnOkClick();

  protected:
    void aposGravar() override;

  private:
    // Before a row of the list is posted: the typed month and court code (see above).
    void validaLinha();
    // The accounts of the chart file, read once while the screen is open (nullopt: no file).
    const std::optional<QSet<QString>>& contasPlano();
    QString pastaTabelas_;
    std::optional<std::optional<QSet<QString>>> contasPlano_;
};

// ---- source-to-balance-sheet mapping

struct DadosConfigVinculo {
    explicit DadosConfigVinculo(TDM& dm);
    ds::ClientDataset CdsFonte{QStringLiteral("CdsFonte")};
    ds::SqlProvider DspFonte;
};

// Opened modally by "Vínculo com o Balanço Geral". No type is chosen when it opens and the grid
// stays empty until one is; each choice reloads (dropping unsaved edits). Only the line column is
// edited, from the type's list or typed. "Gravar" replaces the type's whole mapping.
class TFrmConfigVinculo : public DadosConfigVinculo, public TFrmConfiguracaoGrade {
  public:
    explicit TFrmConfigVinculo(TDM& dm, QWidget* owner = nullptr);

    QComboBox* ComboTipoBalanco = nullptr;

    void ComboTipoBalancoChange();
    // Raises on a failing statement (global handler); the table is then as before. Before a type
    // is chosen it asks for one in a box and saves nothing. A mapping saved by another workstation
    // since the grid was loaded is refused in a box with the reason; the grid keeps what was typed.
    void BtnConfirmaClick();
    // The lines the line column offers now.
    const QStringList& linhasOferecidas() const { return linhas_; }

  protected:
    // The grid is loaded only by a choice of the combo, never on show.
    void carrega() override {}

  private:
    QStringList linhas_;
    QStringList lido_;  // the stored mapping of the chosen type, read right before the grid
};
