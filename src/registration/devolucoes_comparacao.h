#pragma once

// Devolution links and the previous-year comparison screens:
//   TFrmConfigDevolucaoDuodecimo  links each devolution of a transfer between entities
//                                 (TRANSFENTIDADE with a negative value) to the transfer paid out
//                                 (F3, TFrmPesqTransfDuodecimo) and the receipt taken in (F4,
//                                 TFrmPesqArrecExtra); saved with the lock date lifted and two
//                                 triggers switched off;
//   TFrmCatec2012                 economic category, unit, sources and original value of the
//                                 carried commitments, the original value read from the previous
//                                 fiscal year's database;
//   TFrmCompararContaBancaria     the bank accounts of 2014 beside those of 2013, to set the type
//                                 of each current account.

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/dataset_table_model.h"
#include "platform/dataset/sql_provider.h"
#include "platform/db/connection.h"
#include "platform/db/decimal.h"
#include "registration/frm_configuracao_grade.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <QVariant>

#include <optional>

class QLabel;
class QProgressBar;
class QTableView;

namespace devolucao {

inline const QString kGatilhoReceita = QStringLiteral("TB_RECEIT_BLOQUEIO_ENTIDADE");
inline const QString kGatilhoTransferencia = QStringLiteral("TU_TRANSFENTIDADE");
// The lock date text of a database without one.
inline const QString kSemTrava = QStringLiteral("00.00.0000");

// The lock date as day.month.year from its parts (year, month, day; null parts give zeros).
QString TextoTrava(const QVariant& Ano, const QVariant& Mes, const QVariant& Dia);

// What the pickers need of the current devolution.
struct Devolucao {
    std::optional<int> entidadeOrigem;
    std::optional<int> entidadeDestino;
    std::optional<int> ficha;
    QDate data;
    db::Decimal valor;
    QString contaOrigem;
    QString contaDestino;
};
// The current row of the devolution list.
Devolucao DevolucaoAtual(ds::ClientDataset& Devolucoes);

enum class Pesquisa {
    Transferencia,  // payments of RATEIO_PAGAMENTO, linked in IDEXTRAANULADO_MS
    Arrecadacao,    // receipts of RECEIT, linked in IDEXTRAANULADO_MS2
};
// The picker's list for the devolution.
QString SqlPesquisa(Pesquisa Tipo, const Devolucao& Dev);
// The column of TRANSFENTIDADE the picker writes.
QString CampoLigacao(Pesquisa Tipo);
// Why the chosen movement may not be linked to the devolution; empty when it may.
QString RecusaEscolha(Pesquisa Tipo, const Devolucao& Dev, const db::Decimal& Valor, const QString& Conta);

}  // namespace devolucao

// ---- devolution links

struct DadosConfigDevolucao {
    explicit DadosConfigDevolucao(TDM& dm);
    ds::ClientDataset CdsTransfEntidade{QStringLiteral("CdsTransfEntidade")};
    ds::SqlProvider DspTransfEntidade;
};

class TFrmPesqDevolucao;

// Opened as an MDI child by "Devolução Duod./Transf.": the devolutions in a read-only grid; F3 and
// F4 open the pickers (a further window each time), DELETE clears both links of a devolution that
// has both; "Confirmar" saves, "Fechar" drops what is not saved.
class TFrmConfigDevolucaoDuodecimo : public DadosConfigDevolucao, public TFrmConfiguracaoGrade {
  public:
    explicit TFrmConfigDevolucaoDuodecimo(TDM& dm, QWidget* owner = nullptr);
    ~TFrmConfigDevolucaoDuodecimo() override;

    QTableView* DbgFichas = nullptr;  // the base's grid
    QLabel* LabelTeclas = nullptr;

    // F3 / F4: a new picker, shown without waiting.
    TFrmPesqDevolucao* AbrePesquisa(devolucao::Pesquisa Tipo);
    // DELETE
    void ApagaLigacoes();
    void DbgFichasTitleClick(int Coluna);
    // Confirmar: lock date lifted and triggers off around the apply, restored on every path.
    void BtnConfirmaClick();

  protected:
    void done(int resultado) override;
    bool teclaGrade(QKeyEvent* tecla) override;

  private:
    // Runs one ALTER TRIGGER statement; errors are ignored.
    void alternaGatilho(const QString& Gatilho, bool Ativo);
};

// The two pickers of the devolution screen: the movements that may be linked; Enter or a double
// click checks the chosen one against the devolution and writes its ID into the devolution; Esc
// closes. Closing frees it.
class TFrmPesqDevolucao : public QDialog {
  public:
    TFrmPesqDevolucao(TDM& dm, devolucao::Pesquisa Tipo, ds::ClientDataset& Devolucoes, QWidget* owner);

    ds::ClientDataset CdsPesquisa{QStringLiteral("CdsPesquisa")};
    ds::SqlProvider DspPesquisa;
    ds::DatasetTableModel* DsPesquisa = nullptr;
    QTableView* Grade = nullptr;  // DbRateio or DbArrec

    devolucao::Pesquisa tipo() const { return tipo_; }
    void FormShow();
    // Enter or double click: true when the link was written (and the picker closed).
    bool Transfere();

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    devolucao::Pesquisa tipo_;
    ds::ClientDataset* devolucoes_;
};

class TFrmPesqTransfDuodecimo : public TFrmPesqDevolucao {
  public:
    TFrmPesqTransfDuodecimo(TDM& dm, ds::ClientDataset& Devolucoes, QWidget* owner)
        : TFrmPesqDevolucao(dm, devolucao::Pesquisa::Transferencia, Devolucoes, owner) {}
};

class TFrmPesqArrecExtra : public TFrmPesqDevolucao {
  public:
    TFrmPesqArrecExtra(TDM& dm, ds::ClientDataset& Devolucoes, QWidget* owner)
        : TFrmPesqDevolucao(dm, devolucao::Pesquisa::Arrecadacao, Devolucoes, owner) {}
};

// ---- previous-year comparisons

namespace exercicio_anterior {

// The database location of the previous year: every occurrence of the year replaced by the year
// before it (folder and file name alike). An empty or non-numeric year leaves it unchanged.
QString BaseAnterior(const QString& Base, const QString& Ano);

// "Zerar Sub Elementos" for one commitment: the new CATEC_ANT2, or nullopt when it stays.
// A filled code gets "00" in its places 7-8; an empty one is built from CATEC_ANT ("3.3.90.39"
// gives "33903900"); nothing is built from an empty CATEC_ANT.
std::optional<QString> ZeraSubElemento(const QString& CatecAnt2, const QString& CatecAnt);

// The previous-year query of a commitment's original value (column VALOR_EMPENHO). Entidade and
// Nome are as the combo gives them (number, and characters 8 to 37 of its text).
QString SqlValorOriginal(const QString& Entidade, const QString& Nome, const QString& Nempg,
                         const QString& TpemResto, const QString& AnoResto);

}  // namespace exercicio_anterior

struct DadosCatec {
    explicit DadosCatec(TDM& dm);
    db::Connection ConexaoExercicioAnterior;
    ds::ClientDataset CdsDes{QStringLiteral("CdsDes")};
    ds::SqlProvider DspDes;
    ds::ClientDataset CdsAux{QStringLiteral("CdsAux")};  // on the previous-year connection
    ds::SqlProvider DspAux;
};

// Opened modally by "Categ. Econ de Restos a Pagar". A previous-year code typed out of the width the
// court files give it (dominio_codigos) is refused in the grid's box naming its column; "Zerar Sub
// Elementos" leaves as it is a category it cannot make of 8 digits and names its commitments.
class TFrmCatec2012 : public DadosCatec, public TFrmConfiguracaoGrade {
  public:
    explicit TFrmCatec2012(TDM& dm, QWidget* owner = nullptr);
    ~TFrmCatec2012() override;

    QComboBox* ComboTipoENT = nullptr;  // the base's entity combo
    QTableView* Dbxml = nullptr;        // the base's grid
    QProgressBar* p1 = nullptr;
    QPushButton* BtnZerar = nullptr;
    QPushButton* BtnOriginal = nullptr;

    void BtnZerarClick();
    void BtnOriginalClick();
    // Sets the previous year's location on the connection; ends the application when the client
    // library is missing.
    void ConexaoExercicioAnteriorBeforeConnect(db::Connection& Conexao);

  protected:
    void aposGravar() override;
};

struct DadosCompararConta {
    explicit DadosCompararConta(TDM& dm);
    db::Connection Conexao2;
    ds::ClientDataset CdsCon{QStringLiteral("CdsCon")};
    ds::ClientDataset CdsCon2{QStringLiteral("CdsCon2")};
    ds::SqlProvider DspCon;
    ds::SqlProvider DspCon2;
};

// Opened modally by "Comparar Contas"; only for the fiscal year 2014.
class TFrmCompararContaBancaria : public DadosCompararConta, public TFrmConfiguracaoGrade {
  public:
    explicit TFrmCompararContaBancaria(TDM& dm, QWidget* owner = nullptr);
    ~TFrmCompararContaBancaria() override;

    QTableView* Dbxml = nullptr;   // 2014, the base's grid
    QTableView* Dbxml2 = nullptr;  // 2013, read only
    ds::DatasetTableModel* DsCon2 = nullptr;

  protected:
    void carrega() override;
    void aposGravar() override;
};
