#pragma once

#include "controls/ev_date_edit.h"
#include "platform/dataset/client_dataset.h"
#include "platform/dataset/sql_provider.h"
#include "registration/frm_cadastro.h"
#include "registration/listagem_cliente.h"

#include <QDate>
#include <QString>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TDM;

// Register of the months sent to the court (TCE_ENVIO): the export of a month after January runs
// only when the month before stands here for the same state, year and entity.

namespace envios {

// State code and fiscal year of the client row ("select est,mexer from cadcli ", read through
// DM.CdsAux2); nullopt without a client row.
struct DadosCliente {
    QString uf;   // upper case
    QString ano;  // four digits
};
std::optional<DadosCliente> LeCliente(TDM& dm);

// A month typed in the month field: a whole number from 1 to 12.
bool MesValido(const QString& texto);

inline const QString SqlLista =
    QStringLiteral("SELECT * FROM TCE_ENVIO T WHERE UF = :UF AND EMPRESA = :EMPRESA");
inline const QString OrderByLista = QStringLiteral("ORDER BY UF,EMPRESA,ANO,MES");
inline const QString SqlRelatorio = QStringLiteral(
    "SELECT E.EMPRESA,E.NOME,T.ANO,T.MES,T.DTENVIO FROM TCE_ENVIO T INNER JOIN TABEMPRESA E ON E.EMPRESA = "
    "T.EMPRESA WHERE T.uf = ( SELECT EST FROM CADCLI ) ORDER BY 1,2,3,4");

// The list of sends (RelatorioTce) over `dbpRelatorio` (the report's rows), `DbpCliente` (the
// client row) and `ppLogo` (the logo row; its picture prints only when MOSTRA is "S").
report::ReportDef DefinicaoRelatorio();

// The report with its pipelines and handlers; the datasets must outlive it. Preview at 80 %,
// PDF offered first.
class RelatorioEnvios : public listagem::Listagem {
  public:
    RelatorioEnvios(ds::ClientDataset& relatorio, ds::ClientDataset& cliente, ds::ClientDataset& logo);
};

namespace msg {
inline const QString UfNaoRegistrada = QStringLiteral("UF Não Registrada na Entidade");
inline const QString EscolherInclusao = QStringLiteral("Escolher Entidade para inclusão!");
inline const QString EscolherAlteracao = QStringLiteral("Escolher Entidade para alteração!");
inline const QString EscolherExclusao = QStringLiteral("Escolher Entidade para exclusão!");
inline const QString MesInvalido = QStringLiteral("Mês Inválido");
inline const QString EmpresaObrigatoria = QStringLiteral("Código da Empresa precisa ser Informado!");
inline const QString ConfirmaExclusao = QStringLiteral("Confirma exclusão do registro ?");
inline const QString TituloExclusao = QStringLiteral("CONTROLE TCE");
inline const QString Excluido = QStringLiteral("Controle de Envio excluído com Sucesso!");
}  // namespace msg

}  // namespace envios

// The screen's own datasets, built before the form that binds them: the list of the chosen
// entity's sends (read only) and the rows of the printed list.
struct TceEnvioDatasets {
    explicit TceEnvioDatasets(TDM& dm);
    ds::SqlProvider dspLista;
    ds::ClientDataset cdsLista{QStringLiteral("cdsLista")};
    ds::SqlProvider dspRelatorio;
    ds::ClientDataset cdsRelatorio{QStringLiteral("cdsRelatorio")};
};

// "Controle de Envios ao TCE": the sends of the entity chosen in the combo, one row per month
// (DM.CdsTceEnvio edits one row, read by its four key columns), and the printed list of the
// sends of every entity of the client's state.
class TFrmCadTceEnvio : private TceEnvioDatasets, public TFrmCadastro {
  public:
    explicit TFrmCadTceEnvio(TDM& dm, QWidget* owner = nullptr);
    ~TFrmCadTceEnvio() override;

    QComboBox* ComboTipoENT = nullptr;
    QLineEdit* DbEmpresa = nullptr;
    QLabel* LABELEMPRESA = nullptr;
    QLineEdit* DbAno = nullptr;
    QLineEdit* DbMes = nullptr;
    controls::TEvDBDateEdit* DbDtEnvio = nullptr;  // with its calendar button
    QPushButton* BtnImprimir = nullptr;

    // Handlers.
    void ComboTipoENTChange();
    void BtnInserirClick();
    void BtnAlterarClick();
    void BtnExcluirClick();
    void BtnOkClick();
    void BtnCancelClick();
    void BtnImprimirClick();
    void GradeDblClick();
    void DbMesExit();
    // A day picked in the calendar goes to the date of delivery as typed (edit mode only).
    void EscolheData(const QDate& data);

    // State code and fiscal year read when the screen was shown.
    const QString& uf() const { return uf_; }
    const QString& ano() const { return ano_; }
    // The chosen entity (none before the combo is used).
    std::optional<int> entidade() const { return entidade_; }
    ds::ClientDataset& cdsLista() { return TceEnvioDatasets::cdsLista; }
    ds::ClientDataset& cdsRelatorio() { return TceEnvioDatasets::cdsRelatorio; }

  protected:
    void carrega() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void preparaExibicao() override;
    void carregaChave(ds::ClientDataset* linha) override;
    void novoRegistro() override;
    bool validaRegistro() override;

  private:
    void abreLista();
    void mostraNomeEmpresa();
    void sincronizaTela();
    void entraEdicao();
    bool abreLinhaSelecionada();

    QString uf_;
    QString ano_;
    std::optional<int> entidade_;
    bool validandoMes_ = false;
};
