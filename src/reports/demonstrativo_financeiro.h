#pragma once

// The interactive financial statement "BALANCETE FINANCEIRO" (item "OUTROS - Balancete Financeiro
// VENK" of the annex dispatcher): one month, revenue side at the left and expense side at the
// right, each line with the amount of the month and the amount accumulated in the year.
//
// DemonstrativoFinanceiro builds the lines of both sides from the database (no widgets);
// TFrmFinanceiro is the parameter screen that drives it and prints the statement.

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/sql_provider.h"
#include "platform/db/connection.h"
#include "platform/db/decimal.h"
#include "platform/report/dataset_pipeline.h"
#include "platform/report/report.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;
class TDM;
namespace controls {
class TEvGauge;
}

// ---------------------------------------------------------------------------------------------
// Lines of the statement.

// One line of a side: three group captions, code, name and the previous, month and total
// amounts (currency values; an empty amount prints blank).
struct LinhaBalancete {
    QString GRUPO, GRUPO2, GRUPO3, CODIGO, NOME;
    std::optional<db::Decimal> ANTERIOR, MES, TOTAL;
};
using LinhasBalancete = std::vector<LinhaBalancete>;

// What the user chose on the screen.
struct EscolhaFinanceiro {
    int mes = 0;        // 1-12
    QString exercicio;  // fiscal year, four digits
    int escopo = 0;     // 0 Consolidado, 1 Entidade, 2 Grupo
    QString empresa;    // entity code as typed
    QString grupo;      // group code as typed
    QString vinGrupo, vinCodigo;
    bool reserva = true;  // "Entra no Balancete": reserve commitments enter the statement
};

// The condition appended to every commitment selection: a blank when reserve commitments enter,
// else the exclusion of the commitments of type "RD" and of the annulments pointing to them.
QString CondicaoReserva(bool entra);

// Two-character prefixes of the budget revenue codes that have no title in RECTAB, each followed
// by "00.00.00.00".
QStringList TitulosReceitaAusentes(db::Connection& conexao);
// The warning that lists them.
QString AvisoTitulosReceita(const QStringList& titulos);

// Builds both sides of the statement for a choice. Database errors leave as exceptions.
class DemonstrativoFinanceiro {
  public:
    DemonstrativoFinanceiro(db::Connection& conexao, EscolhaFinanceiro escolha);

    const EscolhaFinanceiro& escolha() const { return escolha_; }
    // The period: first day of the month to its last day (31 December for December).
    QDate inicio() const { return inicio_; }
    QDate fim() const { return fim_; }

    // Vínculo condition on a table alias: " AND X.VINGRUPO='001' AND X.VINCODIGO='002'".
    QString FiltroVinculo(const QString& alias) const;
    // Entity condition: " AND X.EMPRESA=7", " AND (X.EMPRESA=1 OR X.EMPRESA=3)" or empty.
    QString FiltroEntidade(const QString& alias) const;
    // Whether the chosen group has members (a group without any prints the consolidated statement).
    bool GrupoTemEmpresas() const;

    // The revenue side (CdsImp) and the expense side (CdsImpDes), in print order.
    LinhasBalancete CdsImp, CdsImpDes;

    // The value rounded to `Decimal` places (half away from zero).
    static db::Decimal Arredonda(const db::Decimal& Valor, int Decimal);
    // "(T.EMPRESA=1 OR T.EMPRESA=3)" for the members of a group of TABEMPREL, with `TABELA` in
    // front of each condition ("DESDIS." gives DESDIS.EMPRESA=...); empty when the group has none.
    static QString ACHA_GRUPO(db::Connection& conexao, const QString& TABELA, const QString& GRUPO);

    // Appends a line: TOTAL = Atual, MES = Atual - Anterior, both rounded to currency.
    static void Incluir_Linha(const QString& Grupo, const QString& Grupo2, const QString& Grupo3,
                              const QString& Codigo, const QString& Nome, const db::Decimal& Anterior,
                              const db::Decimal& Atual, LinhasBalancete& DataSet);

    void Incluir_Receita(const QDate& Data1, const QDate& Data2);
    void Incluir_Receita_Extra(const QDate& Data1, const QDate& Data2);
    void Incluir_Saldo(LinhasBalancete& DataSet, const QDate& Data1, const QString& Nome,
                       const QString& Sinal);
    void Incluir_Despesa(const QDate& Data1, const QDate& Data2);
    void Incluir_Despesa_Extra(const QDate& Data1, const QDate& Data2);

    // The whole statement: both sides rebuilt from empty.
    void Monta();

    // Progress: overall (0-100) and of the current step (position, maximum).
    std::function<void(int)> EV;
    std::function<void(int, int)> Ev2;

  private:
    void Incluir_Saldo_Conta(LinhasBalancete& DataSet, const QDate& Data1, const QString& Nome,
                             const QString& Sinal, const QString& prefixo, const QString& titulo);
    // Sum over months 1 to the chosen one of a per-month amount; .second is the chosen month's.
    std::pair<db::Decimal, db::Decimal> PorMes(
        const std::function<db::Decimal(const QDate&, const QDate&)>& valor);
    db::Decimal Soma(const QString& sql);
    QString TituloConta(const QString& balco);
    QString reserva() const { return CondicaoReserva(escolha_.reserva); }
    void passo(int posicao, int maximo);

    db::Connection& conexao_;
    EscolhaFinanceiro escolha_;
    QDate inicio_, fim_;
    mutable std::optional<QString> membrosGrupo_;  // ACHA_GRUPO of the group, read once
};

// ---------------------------------------------------------------------------------------------
// Printing.

// One printed row of a side: group headings with their sums, lines, the outer group's total and
// the side's summary.
struct LinhaImpressa {
    enum class Tipo { Cabecalho = 1, Linha = 2, Total = 3, Resumo = 4 };
    Tipo tipo = Tipo::Linha;
    QString CODIGO, NOME;
    std::optional<db::Decimal> MES, TOTAL;
};
// The printed rows of a side, grouped by GRUPO, GRUPO2 and GRUPO3 (a heading shows when its
// field is neither empty nor "->"; the revenue side's outer headings after "=>").
std::vector<LinhaImpressa> LinhasImpressasFinanceiro(const LinhasBalancete& linhas, bool receita);

// Loads a side into a line table (GRUPO, GRUPO2, GRUPO3, CODIGO, NOME, ANTERIOR, MES, TOTAL).
void CarregaLinhasFinanceiro(const LinhasBalancete& linhas, ds::ClientDataset& tabela);

// Puts the two sides side by side into `dados` (fields RE_* and DE_*), row by row.
void PreparaImpressaoFinanceiro(const LinhasBalancete& receita, const LinhasBalancete& despesa,
                                ds::ClientDataset& dados);

// What the header of the statement shows.
struct CabecalhoFinanceiro {
    QString Tit;   // entity or group name, "CONSOLIDADO"
    QString Tit2;  // "BALANCETE FINANCEIRO DE MARÇO DE 2025"
    bool mostraTit = true;
    QString vsDataAssinatura;
    bool RegiaoESQ = false, RegiaoCEN = false, RegiaoDIR = false;
};

// The report over `dados` (PreparaImpressaoFinanceiro), the client row, the header, logo and signatures.
class RelatorioFinanceiro {
  public:
    RelatorioFinanceiro(TDM& dm, ds::ClientDataset& dados, ds::ClientDataset& cliente,
                        const CabecalhoFinanceiro& cabecalho);
    report::Report& Relatorio() { return relatorio_; }

  private:
    report::Report relatorio_;
    std::vector<std::unique_ptr<report::DatasetPipeline>> pipelines_;
};

// ---------------------------------------------------------------------------------------------
// The screen.

class TFrmFinanceiro : public QDialog {
    Q_OBJECT
  public:
    explicit TFrmFinanceiro(TDM& dm, QWidget* owner = nullptr);
    ~TFrmFinanceiro() override;

    // Read from the dispatcher before the screen is shown.
    int MesDespachante = -1;  // month index of the dispatcher's month combo
    QString vsDataAssinatura;
    bool RegiaoESQ = false, RegiaoCEN = false, RegiaoDIR = false;

    QComboBox* CbMesRef = nullptr;
    QCheckBox* Che = nullptr;
    QGroupBox* REntidade = nullptr;
    QButtonGroup* REntidadeBotoes = nullptr;
    QWidget* PAINELEMPRESA = nullptr;
    QLineEdit* Editempresa = nullptr;
    QLabel* LABELEMPRESA = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QWidget* PAINELGRUPO = nullptr;
    QLineEdit* Edgrupo = nullptr;
    QLabel* LBLGRUPO = nullptr;
    QToolButton* SpGrupo = nullptr;
    QCheckBox* Chvinculo = nullptr;
    QGroupBox* Pvinc = nullptr;
    QLineEdit* Editvincpre = nullptr;
    QLineEdit* Editvinccod = nullptr;
    QLabel* LGRUPO = nullptr;
    QLabel* LCODIGO = nullptr;
    QToolButton* BtnconsultaPre = nullptr;
    controls::TEvGauge* EV = nullptr;
    controls::TEvGauge* Ev2 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    ds::ClientDataset CdsImp{QStringLiteral("CdsImp")};
    ds::ClientDataset CdsImpDes{QStringLiteral("CdsImpDes")};
    ds::ClientDataset CdsCliente{QStringLiteral("CdsCliente")};
    ds::ClientDataset CdsImpressao{QStringLiteral("CdsImpressao")};

    int REntidadeIndice() const;
    void defineREntidade(int indice);  // the user picks a scope

    void FormShow();
    void REntidadeClick();
    void ChvinculoClick();
    void EditempresaExit();
    void EdgrupoExit();
    void EditvincpreExit();
    void EditvinccodExit();
    void SpeedButton1Click();
    void SpGrupoClick();
    void BtnconsultaPreClick();
    void BitBtn1Click();

    // The choice the screen holds now (month index + 1, scope, codes, vínculo, reserve box).
    EscolhaFinanceiro escolha() const;

    // ---- seams (tests replace them); each returns false when the user cancels.
    // Entity picker: code and name.
    std::function<bool(QString& empresa, QString& nome)> EscolheEmpresa;
    // Group picker: code and description.
    std::function<bool(QString& grupo, QString& descricao)> EscolheGrupo;
    // Vínculo picker: group, code and their names.
    std::function<bool(QString& vingrupo, QString& vincodigo, QString& nomeGrupo, QString& nomeCodigo)>
        EscolheVinculo;

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    CabecalhoFinanceiro cabecalho() const;
    TDM& dm_;
    ds::SqlProvider DspCliente;
    bool mostrado_ = false;
};
