#pragma once

// The monthly annex forms of the list "Balancetes Mensais": run by the annex dispatcher with the
// month in their Tag, they select one month of the fiscal year and print it on the report frame
// of the annex forms. Registered with the dispatcher under their class names.

#include "reports/anexos.h"
#include "reports/parametros_anexos.h"
#include "reports/subanexos.h"

#include <QDate>
#include <QString>

// First and last day of month `mes` (1-12) of the fiscal year; a month above 11 ends on
// 31 December.
struct PeriodoMensal {
    QDate inicio;
    QDate fim;
};
PeriodoMensal PeriodoDoMes(int mes, const QString& exercicio);

// A date as the monthly reports write it into SQL: "MM/DD/YYYY" (no quotes).
QString DataSqlMensal(const QDate& data);

// The entity condition of the monthly reports: " AND F.EMPRESA = '12'"; empty for "0".
QString CondicaoEmpresaMensal(const QString& alias, const QString& CodEMP);

// Month names of the commitments-payable groups: "JANEIRO" ... "DEZEMBRO"; empty outside 1-12.
QString NomeMesMaiusculo(int mes);

// Title of the FUNDEF/FUNDEB statement by fiscal year.
QString TituloFundef(const QString& exercicio);
// The "%" mark of a FUNDEF/FUNDEB line: three blanks followed by the digit 5.
bool MarcaPercentualFundef(const QString& nome);

// Common part of the monthly forms: the month from Tag, the vínculo filter and the entity
// condition of the dispatcher, and the report dataset CdsRelatorio.
class TFrmMensal : public TFrmRelatorioAnexo {
  public:
    explicit TFrmMensal(TDM& dm);

    // The dispatcher's run: Tag = contexto.Tag, then SpeedButton1Click.
    void roda(const ParametrosAnexos& parametros, const ContextoAnexos& contexto);

    int Tag = 0;
    ds::ClientDataset CdsRelatorio{QStringLiteral("CdsRelatorio")};

  protected:
    PeriodoMensal periodo() const;
    QString inicioSql() const;  // quoted start and end dates
    QString fimSql() const;
    // The vínculo filter on `aliasVinculo`, then the entity condition on `aliasEmpresa`.
    QString Filtros(const QString& aliasVinculo, const QString& aliasEmpresa) const;
    QString RETORNA_FILTRO(const QString& alias) const;
    QString CodEMP() const { return codEmp_; }

    // Creates the report over CdsRelatorio with the frame's header and the title.
    report::Report& PreparaRelatorio(const LayoutAnexo& layout, const QString& titulo);
    // Opens CdsRelatorio on `sql`, prints it and closes it.
    void AbreEImprime(const QString& sql);
    // Indexes of CdsRelatorio, set once it is open.
    virtual void CdsRelatorioAfterOpen() {}

  private:
    QString vinGrupo_, vinCodigo_, codEmp_, exercicio_;
    ds::SqlProvider DspRelatorio;
};

// "ANEXO V - Relação de Empenhos Emitidos".
class TFrmMen_Anexo_V : public TFrmMensal {
  public:
    using TFrmMensal::TFrmMensal;
    QString Sql() const;

  protected:
    void SpeedButton1Click() override;
};

// "ANEXO VII - Relação dos Empenhos a Pagar no Ano": grouped by the month of the commitment.
class TFrmMen_Anexo_VII : public TFrmMensal {
  public:
    using TFrmMensal::TFrmMensal;
    QString Sql() const;

  protected:
    void SpeedButton1Click() override;
};

// "ANEXO VIII - Alterações Orçamentárias": cancellations, supplementary and special credits.
class TFrmMen_Anexo_VIII : public TFrmMensal {
  public:
    using TFrmMensal::TFrmMensal;
    QString Sql() const;

  protected:
    void SpeedButton1Click() override;
    void CdsRelatorioAfterOpen() override;
};

// "ANEXO III - Comparativo da Receita Orçada com a Arrecadada" and the local revenues table:
// RECEITA_NIVEL by revenue code, groups with their totals computed ahead, rows whose six
// amounts are all zero hidden.
class TFrmMen_Anexo_III : public TFrmMensal {
  public:
    using TFrmMensal::TFrmMensal;
    virtual QString Sql() const;

  protected:
    void SpeedButton1Click() override;
    void CdsRelatorioAfterOpen() override;
    virtual bool rendasLocais() const { return false; }
};

class TFrmMen_Anexo_rendas_Locais : public TFrmMen_Anexo_III {
  public:
    using TFrmMen_Anexo_III::TFrmMen_Anexo_III;
    QString Sql() const override;

  protected:
    bool rendasLocais() const override { return true; }
};

// The spending statements of the procedures SAUDE_MS, ENSINO_MS and FUNDEF_MS: only the period
// dates are passed; lines grouped by GRUPO.
class TFrmDemonstrativoAplicacao : public TFrmMensal {
  public:
    enum class Tipo { Saude, Ensino, Fundef };
    TFrmDemonstrativoAplicacao(TDM& dm, Tipo tipo) : TFrmMensal(dm), tipo_(tipo) {}
    QString Sql() const;

  protected:
    void SpeedButton1Click() override;

  private:
    Tipo tipo_;
};

class TFrmMen_Saude_I : public TFrmDemonstrativoAplicacao {
  public:
    explicit TFrmMen_Saude_I(TDM& dm) : TFrmDemonstrativoAplicacao(dm, Tipo::Saude) {}
};
class TFrm_Ensino_212 : public TFrmDemonstrativoAplicacao {
  public:
    explicit TFrm_Ensino_212(TDM& dm) : TFrmDemonstrativoAplicacao(dm, Tipo::Ensino) {}
};
class TFrm_Ensino_FUNDEF : public TFrmDemonstrativoAplicacao {
  public:
    explicit TFrm_Ensino_FUNDEF(TDM& dm) : TFrmDemonstrativoAplicacao(dm, Tipo::Fundef) {}
};
