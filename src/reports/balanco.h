#pragma once

// "ANEXO I - Balancete Financeiro" of the monthly list: the financial balance sheet of one month.
// Its lines are built one by one into two in-memory tables of the data module (CdsImp for the
// revenue side, CdsImpDes for the expense side) and printed as two sections of one report.

#include "platform/db/decimal.h"
#include "platform/report/dataset_pipeline.h"
#include "reports/anexos_mensais.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Gives a balance-sheet line table its layout (GRUPO, GRUPO2, GRUPO3, CODIGO, NOME and the
// amounts ANTERIOR, MES, TOTAL as currency) and opens it empty. Rows keep the order in which
// they are appended.
void AbreLinhasBalanco(ds::ClientDataset& tabela);

// Builders of the balance-sheet lines, without widgets. The vínculo filter (RETORNA_FILTRO of
// the dispatcher, by table alias) and the entity ("0" for the consolidated scope) come from
// the run; the SQL runs through the data module's scratch chain CdsAux.
class BalanceteFinanceiro {
  public:
    using FiltroVinculo = std::function<QString(const QString& alias)>;

    BalanceteFinanceiro(TDM& dm, ds::ClientDataset& receita, ds::ClientDataset& despesa, FiltroVinculo filtro,
                        QString codEmp);

    // Appends one line: MES = Atual - Anterior, every amount rounded to a currency value.
    static void Incluir_Linha(const QString& Grupo, const QString& Grupo2, const QString& Grupo3,
                              const QString& Codigo, const QString& Nome, const db::Decimal& Anterior,
                              const db::Decimal& Atual, ds::ClientDataset& DataSet);

    // Budget revenue by economic category: current, capital, deductions.
    void Incluir_Receita(const QDate& Data1, const QDate& Data2);
    // Budget commitments still to pay and the extra-budget deposits.
    void Incluir_Receita_Extra(const QDate& Data1, const QDate& Data2);
    // The six cash and bank balance lines; DTLAN compared with Data1 by Sinal ("=", "<", "<=").
    void Incluir_Saldo(ds::ClientDataset& DataSet, const QDate& Data1, const QString& Nome,
                       const QString& Sinal);
    // Budget commitments by government function; the previous column compares DATAE by Sinal.
    void Incluir_Despesa(const QDate& Data1, const QDate& Data2, const QString& Sinal);
    // Extra-budget payments by item, captioned with the item's unit.
    void Incluir_Despesa_Extra(const QDate& Data1, const QDate& Data2);

    // SQL of the builders, for the run's dates and filters.
    QString SqlReceita(int consulta, const QDate& Data1, const QDate& Data2) const;  // 1, 2 or 3
    QString SqlSaldo(const QString& prefixo, const QDate& Data1, const QString& Sinal) const;
    // The expense lines: the list (functions; extra-budget items with their unit) and the sums of
    // every line by its key (FUNCAO: one grouped read; FICHA: read month by month, see
    // pagamentosPorMes).
    QString SqlDespesa() const;
    QString SqlSomasDespesa(const QDate& Data1, const QDate& Data2, const QString& Sinal) const;
    QString SqlDespesaExtra() const;

  private:
    // The previous and current sums of a line as read (null when nothing was summed).
    struct Somas {
        std::optional<db::Decimal> anterior, atual;
        bool nulas() const { return !anterior && !atual; }
    };
    // The rows of a grouped read by their first column (without trailing blanks).
    QHash<QString, Somas> somasPorChave(const QString& sql);
    // The payments (VIEWVAPAG) of `origem` ("FROM ... WHERE ..." without the payment date) by the
    // key expression (one line under "" without one), before Data1 and up to Data2. They are read
    // on the payment date's index month by month (what came before the year, each month up to
    // Data1, then Data1 to Data2), so that no single query holds the window for long.
    QHash<QString, Somas> pagamentosPorMes(const QString& expressaoChave, const QString& origem,
                                           const QDate& Data1, const QDate& Data2);

    // The entity condition on an alias: " AND X.EMPRESA = '12'"; empty for the consolidated scope.
    QString empresa(const QString& alias) const;
    // Opens CdsAux on sql, calls linha for every row, closes it.
    void percorre(const QString& sql, const std::function<void(ds::ClientDataset&)>& linha);
    // The single value of a one-row query; zero when null.
    db::Decimal soma(const QString& sql);

    TDM& dm_;
    ds::ClientDataset& receita_;
    ds::ClientDataset& despesa_;
    FiltroVinculo filtro_;
    QString codEmp_;
};

// "Balancete Financeiro": run by the dispatcher with the month in Tag; never shown.
class TFrmMen_Anexo_I : public TFrmMensal {
  public:
    using TFrmMensal::TFrmMensal;

  protected:
    void SpeedButton1Click() override;

  private:
    // One side of the statement: the section's definition with its groups and header.
    report::ReportDef Secao(report::Report& r, const QString& pipeline, const QString& lado,
                            const QString& sufixo, bool assinaturas);

    std::unique_ptr<report::DatasetPipeline> DbpImpDes;
};
