#pragma once

#include "common/primeira_exibicao.h"
#include "platform/dataset/client_dataset.h"
#include "platform/dataset/sql_provider.h"
#include "registration/frm_registro.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QToolButton;
class LigacaoEntidade;
class TDM;

namespace ds {
class DatasetTableModel;
}

// Documents and numbers the export writes as they stand in the database: replacement numbers of
// extra-budget entries the court refuses (ORDAX_MS_EXTRA), document numbers and series of the
// liquidations and annulled invoices with their counters (VIEWLIQ, NOTA, TCE_CONTROLE), and the
// liquidation and payment dates of VIEWLIQ repaired from DESSUB.
namespace documentos {

// ---- replacement numbers of extra-budget entries

inline const QString SqlCadExtra = QStringLiteral("SELECT * FROM ORDAX_MS_EXTRA");

// The free replacement proposed for the invalid number `numeroDe` of entity `empresa`: the
// highest commitment key of the entity below it, not of kind 'EX' and not yet a replacement of
// that entity (read through DM.CdsAux2). nullopt when there is none, and when the entity or the
// number is not a whole number (nothing to look up).
std::optional<int> PropoeNumeroPara(TDM& dm, const QString& empresa, const QString& numeroDe);

// ---- document control

inline const QString NfAnulada = QStringLiteral("NF ANULADA");
inline const QString SqlTiposDocumento = QStringLiteral(
    "SELECT DISTINCT TIPO_CONTROLE FROM TCE_CONTROLE UNION ALL SELECT 'NF ANULADA' FROM CADCLI");

// "01-Janeiro" to "12-Dezembro".
const QStringList& ItensMes();
// The kinds of counter in TCE_CONTROLE, then "NF ANULADA" (read through DM.CdsAux2).
QStringList TiposDocumento(TDM& dm);
// The month's annulments of invoices of the entity (month "01".."12", year CADCLI.MEXER).
QString SqlNotasAnuladas(int entidade, const QString& mes);
// The month's contracts, per-diems, receipts and other documents of the entity with a positive
// value, in date and commitment order.
QString SqlDocumentos(int entidade, const QString& mes);
// The counters of one entity.
QString SqlControleTce(int entidade);

// ---- liquidation date check

// Copies, for the liquidations of entity `empresa` (optionally of one commitment), the earliest
// liquidation and payment dates of DESSUB into VIEWLIQ where they differ; each update commits on
// its own and is reported to `log` at once ("Empenho: N - Dat.Liq: dd.mm.yyyy" or
// " - Dat.Pag: "). A text that is not a number, or a database error, raises and ends the run;
// the updates already run stay.
void VerificaDatasLiquidacao(TDM& dm, const QString& empresa, const QString& empenho,
                             const std::function<void(const QString&)>& log);

namespace msg {
inline const QString EscolherPeriodo = QStringLiteral("Escolher um período !");
inline const QString NadaListar = QStringLiteral("Nada a listar!");
inline const QString ErroGravarNf = QStringLiteral("Erro ao Gravar o Registro da NF !");
inline const QString NfGravada = QStringLiteral("Registro NF Gravado com Sucesso!!!");
inline const QString Gravado = QStringLiteral("Registro Gravado com Sucesso!!!");
inline const QString ConfirmaProcessamento = QStringLiteral("Confirma Processamento dos Dados ?");
inline const QString ProcessoTerminado = QStringLiteral("Processo Terminado!");
}  // namespace msg

}  // namespace documentos

// ---------------------------------------------------------------------------------------------

struct DadosCadExtra {
    explicit DadosCadExtra(TDM& dm);
    ds::SqlProvider DspCadExtra;
    ds::ClientDataset CdsCadExtra{QStringLiteral("CdsCadExtra")};
};

// "Configuração de Número Extra Inválido": replacement numbers per entity (category 1), every
// entity's rows listed; leaving "Para" at 0 or blank proposes a free number.
class TFrmCadExtra : public DadosCadExtra, public TFrmRegistro {
  public:
    explicit TFrmCadExtra(TDM& dm, QWidget* owner = nullptr);

    QLineEdit* DbEmpresa = nullptr;
    QToolButton* LocEmpresa = nullptr;
    QLabel* LbEmpresa = nullptr;
    QLineEdit* DbNumeroDe = nullptr;
    QLineEdit* DbNumeroPara = nullptr;
    LigacaoEntidade* Entidade = nullptr;

    // Leaving "Para".
    void DbNumeroParaExit();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool validaRegistro() override;
    void aposGravar() override;
};

// ---------------------------------------------------------------------------------------------

struct DadosControleDocumento {
    explicit DadosControleDocumento(TDM& dm);
    ds::SqlProvider DspLiq;
    ds::ClientDataset CdsLiq{QStringLiteral("CdsLiq")};
    ds::SqlProvider DspNot;
    ds::ClientDataset CdsNot{QStringLiteral("CdsNot")};
};

// "Controle de Documentos da Liquidação": document numbers and series of one month's
// liquidations, or of its annulled invoices, edited in a grid and saved with "Salvar".
class TFrmControleDocumento : public DadosControleDocumento, public QDialog {
  public:
    explicit TFrmControleDocumento(TDM& dm, QWidget* owner = nullptr);
    ~TFrmControleDocumento() override;

    QComboBox* ComboTipoEnt = nullptr;
    QComboBox* ComboTipoDoc = nullptr;
    QComboBox* ComboMes = nullptr;
    QPushButton* btnBuscar = nullptr;
    QTableView* Grade = nullptr;
    ds::DatasetTableModel* DsLiq = nullptr;
    ds::DatasetTableModel* DsNot = nullptr;
    QPushButton* BtnConfirma = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* BtnFechar = nullptr;

    // Opens the counters screen modally (tests may replace it).
    std::function<void()> AbreControleTce;

    void FormShow();
    void btnBuscarClick();
    void BtnConfirmaClick();
    void SpeedButton1Click();

    // Whether the chosen kind is "NF ANULADA".
    bool notasAnuladas() const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    PrimeiraExibicao exibicao_;
    void mostra(ds::DatasetTableModel* modelo);
    TDM& dm_;
};

// ---------------------------------------------------------------------------------------------

struct DadosControleTce {
    explicit DadosControleTce(TDM& dm);
    ds::SqlProvider DspTce;
    ds::ClientDataset CdsTce{QStringLiteral("CdsTce")};
};

// "Controle TCE": the document counters of the chosen entity, edited in a grid.
class TFrmControleTce : public DadosControleTce, public QDialog {
  public:
    explicit TFrmControleTce(TDM& dm, QWidget* owner = nullptr);
    ~TFrmControleTce() override;

    QComboBox* ComboTipoEnt = nullptr;
    QTableView* DBGrid1 = nullptr;
    ds::DatasetTableModel* DsTce = nullptr;
    QPushButton* BtnConfirma = nullptr;
    QPushButton* BtnFechar = nullptr;

    void FormShow();
    void ComboTipoEntChange();
    void BtnConfirmaClick();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    PrimeiraExibicao exibicao_;
    TDM& dm_;
};

// ---------------------------------------------------------------------------------------------

// "Verificação de Datas de Liquidação": copies DESSUB's dates into VIEWLIQ and logs each change.
class TFrmVerifLiq : public QDialog {
  public:
    explicit TFrmVerifLiq(TDM& dm, QWidget* owner = nullptr);

    QLineEdit* EdEmpresa = nullptr;
    QLabel* LbEmpresa = nullptr;
    QLineEdit* EdEmpenho = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* BtnProcessar = nullptr;
    QPushButton* BtnFechar = nullptr;

    void FormShow();
    void EdEmpresaExit();
    void BtnProcessarClick();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    PrimeiraExibicao exibicao_;
    TDM& dm_;
};
