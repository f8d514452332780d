#pragma once

// The sub-annexes of the monthly accountability set beyond the trial balances, on the sub-annex
// frame: tabular members, typed tables summed into fixed lines, labelled blocks and the contract
// sub-annexes. Each form is registered with the annex dispatcher under its class name.

#include "reports/parametros_anexos.h"
#include "reports/subanexos.h"

#include "platform/db/decimal.h"

#include <utility>

class TDM;

// " AND EXTRACT(MONTH FROM <data>) = <mes> AND EXTRACT(YEAR FROM <data>) = <fiscal year>".
QString CondicaoMesAno(const QString& data, const QString& mes);
// SQL expression of a date column as the text dd/mm/yyyy (null for a null date).
QString DataComoTexto(const QString& data);

// The member descriptions (title, query, empty-data behaviour, colours and columns).
MembroAnexo MembroAnexoIV();
MembroAnexo MembroAnexoV();
MembroAnexo MembroAnexoVI();
MembroAnexo MembroAnexoIX();
MembroAnexo MembroAnexoXIX();
MembroAnexo MembroAnexoXX();
MembroAnexo MembroAnexoXXI();
MembroAnexo MembroAnexoXXII();
MembroAnexo MembroAnexoXXIV();
MembroAnexo MembroAnexoXXV();
MembroAnexo MembroAnexoXXVI();
MembroAnexo MembroAnexoXXVII();
MembroAnexo MembroAnexoXXVIII();
MembroAnexo MembroAnexoXXIX();

// A tabular member whose report layout is adjusted (groups, labelled lines) before the run.
class TFrmSubAnexoAjustado : public TFrmSubAnexo {
  public:
    TFrmSubAnexoAjustado(TDM& dm, MembroAnexo membro, Ajuste ajuste)
        : TFrmSubAnexo(dm, std::move(membro), std::move(ajuste)) {}
};

// Gives the column captions a second line (long captions wrap instead of being cut).
void AmpliaTitulosColunas(report::Report& relatorio);

#define ORDAX_SUBANEXO_TABULAR(Classe, Membro)                                                 \
    class Classe : public TFrmSubAnexoAjustado {                                               \
      public:                                                                                  \
        explicit Classe(TDM& dm) : TFrmSubAnexoAjustado(dm, Membro(), AmpliaTitulosColunas) {} \
    };

ORDAX_SUBANEXO_TABULAR(TFrmPrest_Anexo_IV, MembroAnexoIV)
ORDAX_SUBANEXO_TABULAR(TFrmPrest_Anexo_V, MembroAnexoV)
ORDAX_SUBANEXO_TABULAR(TFrmPrest_Anexo_VI, MembroAnexoVI)
ORDAX_SUBANEXO_TABULAR(TFrmPrest_Anexo_IX, MembroAnexoIX)
ORDAX_SUBANEXO_TABULAR(TFrmPrest_Anexo_XIX, MembroAnexoXIX)
ORDAX_SUBANEXO_TABULAR(TFrmPrest_Anexo_XX, MembroAnexoXX)
ORDAX_SUBANEXO_TABULAR(TFrmPrest_Anexo_XXI, MembroAnexoXXI)
ORDAX_SUBANEXO_TABULAR(TFrmPrest_Anexo_XXII, MembroAnexoXXII)
ORDAX_SUBANEXO_TABULAR(TFrmPrest_Anexo_XXIV, MembroAnexoXXIV)
ORDAX_SUBANEXO_TABULAR(TFrmPrest_Anexo_XXV, MembroAnexoXXV)
ORDAX_SUBANEXO_TABULAR(TFrmPrest_Anexo_XXVI, MembroAnexoXXVI)
ORDAX_SUBANEXO_TABULAR(TFrmPrest_Anexo_XXVII, MembroAnexoXXVII)
ORDAX_SUBANEXO_TABULAR(TFrmPrest_Anexo_XXVIII, MembroAnexoXXVIII)
ORDAX_SUBANEXO_TABULAR(TFrmPrest_Anexo_XXIX, MembroAnexoXXIX)

#undef ORDAX_SUBANEXO_TABULAR

// ---- typed tables summed for the month into one row, printed as fixed lines

// One printed line: its caption and the summed columns shown in the value columns, in order.
struct LinhaSomas {
    QString rotulo;
    QStringList campos;
};

struct MembroSomas {
    QString titulo;  // the whole first title line
    QString titulo2;
    QString prefixoEntidade;
    QString tabela;
    QString tituloRotulo;              // caption of the line captions' column
    std::vector<ColunaAnexo> valores;  // captions, widths and groups; fields VALOR1, VALOR2...
    std::vector<LinhaSomas> linhas;
};

// The month's sums of the typed table (MES and the client's year, the entity condition) in
// CdsRelatorio; when every sum is null the typed-table notice and nothing printed; else the
// fixed lines in CdsLinhas (a null sum prints an empty cell).
class TFrmAnexoSomas : public TFrmRelatorioAnexo {
  public:
    TFrmAnexoSomas(TDM& dm, MembroSomas membro);
    ds::ClientDataset CdsRelatorio{QStringLiteral("CdsRelatorio")};
    ds::ClientDataset CdsLinhas{QStringLiteral("CdsLinhas")};

    // The query of the month's sums.
    static QString ConsultaSomas(const MembroSomas& membro, const QString& mes, const QString& condicao);

  protected:
    void SpeedButton1Click() override;

  private:
    MembroSomas membro_;
    ds::SqlProvider DspRelatorio;
};

MembroSomas MembroAnexoVII();
MembroSomas MembroAnexoVIII();
MembroSomas MembroAnexoXXXI();
MembroSomas MembroAnexoXXXII();
MembroSomas MembroAnexoXXXIII();

#define ORDAX_SUBANEXO_SOMAS(Classe, Membro)                       \
    class Classe : public TFrmAnexoSomas {                         \
      public:                                                      \
        explicit Classe(TDM& dm) : TFrmAnexoSomas(dm, Membro()) {} \
    };

ORDAX_SUBANEXO_SOMAS(TFrmPrest_Anexo_VII, MembroAnexoVII)
ORDAX_SUBANEXO_SOMAS(TFrmPrest_Anexo_VIII, MembroAnexoVIII)
ORDAX_SUBANEXO_SOMAS(TFrmPrest_Anexo_XXXI, MembroAnexoXXXI)
ORDAX_SUBANEXO_SOMAS(TFrmPrest_Anexo_XXXII, MembroAnexoXXXII)
ORDAX_SUBANEXO_SOMAS(TFrmPrest_Anexo_XXXIII, MembroAnexoXXXIII)

#undef ORDAX_SUBANEXO_SOMAS

// ---- members with groups or labelled blocks

// One labelled line of a block: the caption (and a note under it) and the field, or a text
// made from the row by `calculo`.
struct LinhaFicha {
    QString rotulo;
    QString campo;
    QString nota;
    QString formato;
    std::function<QString(report::ReportContext&)> calculo;
};

// Replaces the detail of `relatorio` by the labelled lines; with `campoPagina`, every value of
// that field starts a new page. The header's empty caption box is hidden.
void MontaFicha(report::Report& relatorio, const std::vector<LinhaFicha>& linhas, const QString& campoPagina);

// Groups the rows by `campo`, each group on a new page, closed by `rotulo` and the group's sum of
// `campoSoma` (none when empty).
void AgrupaPorEntidade(report::Report& relatorio, const QString& campo, const QString& rotulo = {},
                       const QString& campoSoma = {});

MembroAnexo MembroAnexoI();
MembroAnexo MembroAnexoX();
MembroAnexo MembroAnexoXXX();
MembroAnexo MembroAnexoXXXIV();

class TFrmPrest_Anexo_I : public TFrmSubAnexoAjustado {
  public:
    explicit TFrmPrest_Anexo_I(TDM& dm);
};
class TFrmPrest_Anexo_X : public TFrmSubAnexoAjustado {
  public:
    explicit TFrmPrest_Anexo_X(TDM& dm);
};
class TFrmPrest_Anexo_XXX : public TFrmSubAnexoAjustado {
  public:
    explicit TFrmPrest_Anexo_XXX(TDM& dm);
};
class TFrmPrest_Anexo_XXXIV : public TFrmSubAnexoAjustado {
  public:
    explicit TFrmPrest_Anexo_XXXIV(TDM& dm);
};

// ---- contract sub-annexes

// XVI: payments of contracts running beyond the fiscal year. A commitment's and a payment order's
// data print on their first row only; the totals count each commitment, order and invoice once.
class TFrmPrest_Anexo_XVI : public TFrmRelatorioAnexo {
  public:
    explicit TFrmPrest_Anexo_XVI(TDM& dm);
    ds::ClientDataset CdsRelatorio{QStringLiteral("CdsRelatorio")};

    static QString Consulta(const QString& condicao);
    // Sum of the budgetary retentions of the commitment whose revenue code starts with `codigo`
    // ("1113.05" ISS, "1112.04" income tax), as printed: "0,00" when there is none.
    QString Retencao(const QString& pkemp, const QString& codigo);

  protected:
    void SpeedButton1Click() override;

  private:
    void RelatorioBeforePrint(report::EventArgs& a);
    void ppDetailBand1BeforePrint(report::EventArgs& a);

    ds::SqlProvider DspRelatorio;
    QString ultimoEmpenho_, ultimaOrdem_;
    db::Decimal totalEmpenhos_, totalOrdens_, totalNotas_;
};

// XVII: contracts signed in the month with their bid process in five sub-reports, each queried
// again for the contract of the row.
class TFrmPrest_Anexo_XVII : public TFrmRelatorioAnexo {
  public:
    explicit TFrmPrest_Anexo_XVII(TDM& dm);
    ~TFrmPrest_Anexo_XVII() override;
    ds::ClientDataset CdsRelatorio{QStringLiteral("CdsRelatorio")};
    ds::ClientDataset CdsProLic{QStringLiteral("CdsProLic")};
    ds::ClientDataset CdsProLic2{QStringLiteral("CdsProLic2")};
    ds::ClientDataset CdsCadPro{QStringLiteral("CdsCadPro")};
    ds::ClientDataset CdsProLic4{QStringLiteral("CdsProLic4")};
    ds::ClientDataset CdsProLic3{QStringLiteral("CdsProLic3")};

    static QString Consulta(const QString& mes, const QString& condicao);
    // The five sub-report queries of a bid process number, in the order of the sub-reports.
    static QStringList ConsultasLicitacao(const QString& numlic);

  protected:
    void SpeedButton1Click() override;

  private:
    ds::SqlProvider DspRelatorio, DspProLic, DspProLic2, DspCadPro, DspProLic4, DspProLic3;
    std::vector<std::unique_ptr<report::DatasetPipeline>> pipelines_;
};

MembroAnexo MembroAnexoXVIII();

// XVIII: contracts signed and amendments registered in the month, one block each.
class TFrmPrest_Anexo_XVIII : public TFrmSubAnexoAjustado {
  public:
    explicit TFrmPrest_Anexo_XVIII(TDM& dm);
};
