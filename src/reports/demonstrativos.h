#pragma once

// Analytic statements of the list "Balancetes Mensais" (items "OUTROS"): the budget sheets
// projected to a year (TFrmMediaFicha), expense by element (TFRM_Mensal_DespElem) and the
// availability per vínculo (TFRMDISPONIVEL); and the two LRF-Simples data sheets of the bimester
// (TLrfSimplesReceita, TLrfSimplesDespesa). They read the entity from CodEMP alone: a group
// prints the whole municipality. Registered with the dispatcher under their class names.

#include "reports/anexos.h"
#include "reports/parametros_anexos.h"
#include "reports/subanexos.h"

#include <QDate>
#include <QString>

// ---- queries and periods, without widgets

// Budget sheets projected to a year from the average of January to the month MesATU.
QString SqlMediaFichaDespesa(const QString& MesATU, const QString& CodEMP);
QString SqlMediaFichaReceita(const QString& MesATU, const QString& CodEMP);

// Vínculo and entity condition of the expense-by-element queries: `aliasVinculo` holds the
// vínculo, `aliasFicha` the budget sheet (DESDIS). A code without a group is ignored.
QString CondicaoDespElem(const QString& aliasVinculo, const QString& aliasFicha, const QString& G,
                         const QString& C, const QString& CodEMP);
// Payable amounts per category code, and the committed, liquidated and paid amounts per
// category with the names of its levels, at DataFim (day.month.year).
QString SqlDespElemApagar(const QString& DataFim, const QString& G, const QString& C, const QString& CodEMP);
QString SqlDespElem(const QString& DataFim, const QString& G, const QString& C, const QString& CodEMP);
// The vínculo lines of the title: "GRUPO : 001 - name" and "CODIGO : 002 - name"; both empty
// without a group.
struct TitulosVinculo {
    QString Tit3, Tit4;
};
TitulosVinculo TitulosDespElem(const QString& G, const QString& C, const QString& nomeG,
                               const QString& nomeC);

// Last day of month `mes` of the fiscal year (31 December from month 12 on).
QDate FimDoMesDisponivel(int mes, const QString& exercicio);
// "dd.MM.yyyy".
QString DataComPontos(const QDate& data);
// Filter expression of the vínculo codes: "VINGRUPO='001' AND VINCODIGO='002'"; empty when
// neither is given.
QString FiltroVinculo(const QString& G, const QString& C);

// Queries of the availability per vínculo up to T ("dd.mm.yyyy").
struct ConsultasDisponivel {
    QString Emp, Liq, Pag, Saldo, Disp;
};
ConsultasDisponivel SqlDisponivel(const QString& T, const QString& CodEMP);
extern const QString SqlVinculosDisponivel;

// The dates of bimester B (1 to 6) of the fiscal year; `valido` false outside 1-6.
struct PeriodoBimestre {
    bool valido = false;
    QDate S, E;    // start and end
    QDate PS, PE;  // previous bimester (1 January of the previous year for the first)
};
PeriodoBimestre PeriodoDoBimestre(int B, const QString& exercicio);
// A date as the LRF sheets write it into SQL: "'dd.mm.yyyy'" (with the quotes).
QString DataSqlBimestre(const QDate& data);
// "Bimestre/ANO: 2º BIMESTRE DE 2019".
QString TextoPeriodoBimestre(const QString& EdtMes, const QString& exercicio);

QString SqlLrfReceita(const PeriodoBimestre& p, const QString& CodEMP);
struct ConsultasLrfDespesa {
    QString Cancelamentos, Empenhado, Anulacao, Suplementacao, Relatorio;
};
ConsultasLrfDespesa SqlLrfDespesa(const PeriodoBimestre& p, const QString& CodEMP);

// ---- report forms

// Common part: what these forms read of the dispatcher. The entity is CodEMP alone; the
// group list and the group label are not used.
class TFrmDemonstrativo : public TFrmRelatorioAnexo {
  public:
    using TFrmRelatorioAnexo::TFrmRelatorioAnexo;

    // The dispatcher's run: Tag and the vínculo from the context, then the form's button.
    void roda(const ParametrosAnexos& parametros, const ContextoAnexos& contexto);

    int Tag = 0;

  protected:
    QString CodEMP() const;
    const ContextoAnexos& contexto() const { return contexto_; }
    // The report over `layout` on paper `papel`, portrait, with the frame's header.
    report::Report& PreparaRelatorio(const LayoutAnexo& layout, ds::ClientDataset& dados,
                                     const QString& titulo, report::Paper papel);

  private:
    ContextoAnexos contexto_;
};

// "OUTROS - Balancete Analítico": asks the kind (expense or revenue) and prints the sheets.
class TFrmMediaFicha : public TFrmDemonstrativo {
  public:
    explicit TFrmMediaFicha(TDM& dm);
    ds::ClientDataset CdsReceita{QStringLiteral("CdsReceita")};
    ds::ClientDataset CdsDespesa{QStringLiteral("CdsDespesa")};
    // The kind chosen last ("DESPESA" or "RECEITA"), kept for the program's life.
    static QString UltimoTipo();

  protected:
    void SpeedButton1Click() override;

  private:
    ds::SqlProvider DspReceita, DspDespesa;
};

// "OUTROS - Despesa por Elemento".
class TFRM_Mensal_DespElem : public TFrmDemonstrativo {
  public:
    explicit TFRM_Mensal_DespElem(TDM& dm);
    ds::ClientDataset CdsDespElem{QStringLiteral("CdsDespElem")};
    ds::ClientDataset CdsDespElem1{QStringLiteral("CdsDespElem1")};

  protected:
    void SpeedButton1Click() override;

  private:
    ds::SqlProvider DspDespElem, DspDespElem1;
};

// "OUTROS - Disponibilidade por Codigo de Aplicação".
class TFRMDISPONIVEL : public TFrmDemonstrativo {
  public:
    explicit TFRMDISPONIVEL(TDM& dm);
    ds::ClientDataset CdsRelatorio{QStringLiteral("CdsRelatorio")};
    ds::ClientDataset CdsEmp{QStringLiteral("CdsEmp")};
    ds::ClientDataset CdsLiq{QStringLiteral("CdsLiq")};
    ds::ClientDataset CdsPag{QStringLiteral("CdsPag")};
    ds::ClientDataset CdsSaldo{QStringLiteral("CdsSaldo")};
    ds::ClientDataset CdsDisp{QStringLiteral("CdsDisp")};

  protected:
    void SpeedButton1Click() override;

  private:
    void CdsRelatorioCalcFields(ds::ClientDataset& d);
    ds::SqlProvider DspRelatorio, DspEmp, DspLiq, DspPag, DspSaldo, DspDisp;
    std::unique_ptr<report::DatasetPipeline> DbpDisp;
};

// LRF-Simples data sheets: Tag is the bimester; Imprimir() is the whole run.
class TLrfSimples : public TFrmDemonstrativo {
  public:
    using TFrmDemonstrativo::TFrmDemonstrativo;
    virtual void Imprimir() = 0;

  protected:
    void SpeedButton1Click() override { Imprimir(); }
    // Period labels Periodo and Peri on the run's report.
    void RotulosBimestre();
};

class TLrfSimplesReceita : public TLrfSimples {
  public:
    explicit TLrfSimplesReceita(TDM& dm);
    ds::ClientDataset CdsRelatorio{QStringLiteral("CdsRelatorio")};
    void Imprimir() override;

  private:
    ds::SqlProvider DspRelatorio;
};

class TLrfSimplesDespesa : public TLrfSimples {
  public:
    explicit TLrfSimplesDespesa(TDM& dm);
    ds::ClientDataset CdsRelatorio{QStringLiteral("CdsRelatorio")};
    ds::ClientDataset CdsSuplementacao{QStringLiteral("CdsSuplementacao")};
    ds::ClientDataset CdsAnulacao{QStringLiteral("CdsAnulacao")};
    ds::ClientDataset CdsEmpenhado{QStringLiteral("CdsEmpenhado")};
    ds::ClientDataset CdsCancelamentos{QStringLiteral("CdsCancelamentos")};
    void Imprimir() override;

  private:
    ds::SqlProvider DspRelatorio, DspSuplementacao, DspAnulacao, DspEmpenhado, DspCancelamentos;
};
