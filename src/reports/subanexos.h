#pragma once

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/sql_provider.h"
#include "platform/db/decimal.h"
#include "platform/report/dataset_pipeline.h"
#include "platform/report/page_model.h"
#include "platform/report/report.h"
#include "reports/parametros_anexos.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TDM;

// What the report forms read from the dispatcher's controls besides its run parameters.
struct ControlesAnexos {
    int RgEntidade = 0;      // 0 "Consolidado", 1 "Entidade", 2 "Grupo"
    QString EdtEmpresa;      // entity code as typed
    QString EdtGrupo;        // group code as typed
    QString NomeGrupo;       // caption of the group's name label
    QString EdtMes;          // month item, e.g. "03 - MARÇO"
    bool CheckData = false;  // print date in the page footer
};

// Report rows alternate white and $C0DCC0 (a pale green).
QColor CorLinhaBranca();
QColor CorLinhaVerde();

// "MÊS/ANO: " + the month name of the month item (from its fifth character, at most 20) in
// upper case + " DE " + the fiscal year.
QString TextoPeriodo(const QString& EdtMes, const QString& Exercicio);

// ---- common layout of the report forms

// One printed column: caption, field of the main pipeline, width in mm, display format.
// `grupo` is a caption printed over consecutive columns that share it; `total` puts the sum
// of the column in the summary band.
struct ColunaAnexo {
    QString titulo;
    QString campo;
    double largura = 20;
    QString formato;
    report::HAlign alinhamento = report::HAlign::Left;
    bool total = false;
    QString grupo;
    bool quebraLinha = false;  // several lines
};

extern const QString FormatoValor;    // "#,0.00;-#,0.00"
extern const QString FormatoEmpenho;  // "#000000"
// Millimetres between a column's edge and its texts (captions, values, totals).
extern const double FolgaColuna;

// A column with everything given.
ColunaAnexo Coluna(const QString& titulo, const QString& campo, double largura, const QString& formato = {},
                   report::HAlign alinhamento = report::HAlign::Left, bool quebraLinha = false,
                   const QString& grupo = {});

// A money column with its total.
ColunaAnexo ColunaValor(const QString& titulo, const QString& campo, double largura, bool total = true,
                        const QString& grupo = {});

struct LayoutAnexo {
    QString nome = QStringLiteral("Relatorio");
    QString pipeline = QStringLiteral("DbpRelatorio");
    std::vector<ColunaAnexo> colunas;
    QString rotuloTotal = QStringLiteral("Total:");  // summary caption before the sums
    bool coresAlternadas = true;                     // background shape ppQuadro in the detail
    QString bandaDetalhe = QStringLiteral("ppDetailBand1");
};

// Left edge and width of the texts of the column of `campo` (inside its margins); {0, 0} when the
// layout has none.
std::pair<double, double> PosicaoColuna(const LayoutAnexo& layout, const QString& campo);

// Appends the group "Grupo" + campo on the field `campo`; the reference lasts until the next group.
report::GroupDef& AdicionaGrupo(report::ReportDef& def, const QString& campo);
// Appends the sum "Soma" + campoGrupo + somado of the field `somado`, reset by the group of
// `campoGrupo` (look-ahead for totals printed above the rows); returns its name.
QString AdicionaSomaGrupo(report::ReportDef& def, const QString& campoGrupo, const QString& somado,
                          bool antecipado = false);

// The report of a form: A4 landscape. Header: region with the title ppTitulo1, the second title
// lines ppTitulo3 and ppTitulo4 (hidden until given a text), the entity name (NOME_ENTIDADE of
// Dados_Cabecalho), Periodo and, right-aligned, TipoRelatorio; the shaded box of column
// captions. Detail: the shape ppQuadro and the fields. Footer: ppDataRodape (print date and
// time) and the page n of m. Summary: the totals, ppDataAssinatura and the signature regions
// ppRegionESQ, ppRegionCEN, ppRegionDIR (hidden) over DBPAssinatura.
report::ReportDef DefinicaoAnexo(const LayoutAnexo& layout);

// Names of the pipelines the header and the signatures read.
extern const QString PipelineCabecalho;   // "Dados_Cabecalho"
extern const QString PipelineAssinatura;  // "DBPAssinatura"

// ---- the frame shared by the report forms

// What a member does when its query gives nothing to print.
enum class SemDados {
    Nenhum,          // prints anyway (blank report with headers, zero totals, signatures)
    ContaRegistros,  // no row: the "Sem Registros" box, nothing printed
    SomasEmBranco,   // no row or every summed column null: the box, nothing printed
};

// "Sem Registros" notices.
QString AvisoTabelaDigitada();  // typed tables: points to "Digitação"
QString AvisoDiarias();         // per-diems
QString AvisoCurto();           // "Relatório sem Informação!"

// A report form run by the annex dispatcher: created, run once through imprime() (the click of
// its hidden button SpeedButton1) and released. It reads the dispatcher's run parameters and
// controls, fills the header, builds its data and prints it through TDM::RBPrint, which shows
// the modal preview (tests replace TDM::MostraRelatorio; see CapturaRelatorios).
class TFrmRelatorioAnexo {
  public:
    explicit TFrmRelatorioAnexo(TDM& dm);
    virtual ~TFrmRelatorioAnexo();
    TFrmRelatorioAnexo(const TFrmRelatorioAnexo&) = delete;
    TFrmRelatorioAnexo& operator=(const TFrmRelatorioAnexo&) = delete;

    // SpeedButton1Click: the whole run. Database errors leave it as exceptions.
    void imprime(const ParametrosAnexos& parametros, const ControlesAnexos& controles);

    // The report of the last run (its definition shows what was set for the run).
    report::Report& Relatorio() { return *relatorio_; }

  protected:
    virtual void SpeedButton1Click() = 0;

    TDM& dm() { return dm_; }
    const ParametrosAnexos& parametros() const { return parametros_; }
    const ControlesAnexos& controles() const { return controles_; }

    // Creates the run's report over `layout` with the pipelines of the header, the signatures
    // and `dados` under the layout's pipeline name.
    report::Report& CriaRelatorio(const LayoutAnexo& layout, ds::ClientDataset& dados);
    // Header, signatures, print date, period, title and group label on the run's report.
    // `titulo` is the whole first title line.
    void PreparaCabecalho(const QString& titulo, const QString& titulo2 = {});
    // The entity condition: prefix + " = " + the typed code, prefix + " IN " + the group's list,
    // or empty. Nothing (after the message) when the entity must be typed and is not.
    std::optional<QString> CondicaoEntidade(const QString& prefixo);
    // Alternating colours of ppQuadro: the first detail row white or green.
    void LigaCoresAlternadas(bool brancoPrimeiro, bool trocaDepois = false);
    // Step 9: true when the report must not print (the notice was shown).
    bool SemRegistros(ds::ClientDataset& dados, SemDados comportamento, const QString& aviso,
                      const QStringList& somados = {});
    // Prints the run's report through TDM::RBPrint.
    void Imprime();

  private:
    TDM& dm_;
    ParametrosAnexos parametros_;
    ControlesAnexos controles_;
    std::unique_ptr<report::Report> relatorio_;
    std::vector<std::unique_ptr<report::DatasetPipeline>> pipelines_;
};

// A tabular sub-annex: one query, its columns, its totals and its empty-data behaviour.
struct MembroAnexo {
    QString titulo;   // the whole first title line
    QString titulo2;  // second title line, or empty
    QString prefixoEntidade;
    SemDados vazio = SemDados::Nenhum;
    QString aviso;                       // notice of the "Sem Registros" box
    QStringList somados;                 // columns of an all-sums-blank member
    std::optional<bool> brancoPrimeiro;  // alternating colours; none: plain rows
    // The member's SQL for the run's parameters and entity condition.
    std::function<QString(const ParametrosAnexos&, const QString& condicao)> sql;
    LayoutAnexo layout;
};

// Report form of a tabular member: the frame steps, the member's query into CdsRelatorio, the
// empty-data behaviour, the print and the close. `ajuste`, when given, changes the report's
// layout (groups, labelled lines) before the header is filled.
class TFrmSubAnexo : public TFrmRelatorioAnexo {
  public:
    using Ajuste = std::function<void(report::Report&)>;
    TFrmSubAnexo(TDM& dm, MembroAnexo membro, Ajuste ajuste = {});
    ds::ClientDataset CdsRelatorio{QStringLiteral("CdsRelatorio")};

  protected:
    void SpeedButton1Click() override;

  private:
    MembroAnexo membro_;
    Ajuste ajuste_;
    ds::SqlProvider DspRelatorio;
};

// ---- trial-balance sub-annexes II and III

// Match code of an account row: the analytic kind keeps the code; the synthetic kind cuts it
// at the last position up to the ninth that is not "0" (a shorter code stays whole).
QString CodigoCasamento(const QString& balco, bool sintetico);
// LIKE pattern of a match code: one character + "00000000", two to eight characters + "%",
// otherwise the code itself.
QString PadraoCasamento(const QString& codigo);

// Amounts of one account row of the trial balance.
struct SaldosConta {
    db::Decimal DEVANT, CREANT, DEBITOMES, CREDITOMES, DEVMOV, CREMOV, DEVSAL, CRESAL;
};
// The account list of a trial balance: ORDEM, BALCO, NOME_CONTA, D_C, TIPO and the amount
// columns at zero, for the financial or the budgetary system, the analytic or synthetic kind,
// the month (two digits) and the entity condition on CONDIA_TCE.UG.
QString ConsultaContasBalancete(bool financeiro, bool analitico, const QString& MesATU,
                                const QString& condicao);
// The balance arithmetic by the account's nature ("D" debit, anything else credit).
SaldosConta CalculaSaldos(const QString& D_C, const db::Decimal& prevDeb, const db::Decimal& prevCre,
                          const db::Decimal& movDeb, const db::Decimal& movCre);

// Common part of TFrmPrest_Anexo_II (financial system) and TFrmPrest_Anexo_III (budgetary
// system): the kind dialog, the frame's labels and the builder MontaBalancete, which sums the
// court journal CONDIA_TCE per account in memory and prints Relatorio1.
class TFrmBalanceteTce : public TFrmRelatorioAnexo {
  public:
    ds::ClientDataset CdsAnalitico{QStringLiteral("CdsAnalitico")};
    ds::ClientDataset CdsAtu{QStringLiteral("CdsAtu")};

    // The work file "kavro_anexos.xml", in the process's private work folder under the user's
    // temporary folder unless another folder is set (an empty folder restores the default).
    static QString ArquivoTrabalho();
    static void DefinirPastaTrabalho(const QString& pasta);

  protected:
    enum class Sistema { Financeiro, Orcamentario };
    TFrmBalanceteTce(TDM& dm, Sistema sistema);
    void SpeedButton1Click() override;

  private:
    void MontaBalancete();
    QString janelaDiario(const QString& condicao) const;

    Sistema sistema_;
    QString tipoRelatorio_;  // "ANALITICO" or "SINTETICO"
    ds::SqlProvider DspAnalitico;
    ds::SqlProvider DspAtu;
};

class TFrmPrest_Anexo_II : public TFrmBalanceteTce {
  public:
    explicit TFrmPrest_Anexo_II(TDM& dm) : TFrmBalanceteTce(dm, Sistema::Financeiro) {}
};

class TFrmPrest_Anexo_III : public TFrmBalanceteTce {
  public:
    explicit TFrmPrest_Anexo_III(TDM& dm) : TFrmBalanceteTce(dm, Sistema::Orcamentario) {}
};

// ---- tests and callers that need the pages instead of the preview

// While alive, every report printed through TDM::RBPrint is generated (at a fixed print time)
// instead of shown; the pages and the definitions are kept in print order.
class CapturaRelatorios {
  public:
    explicit CapturaRelatorios(TDM& dm,
                               QDateTime horaImpressao = QDateTime(QDate(2025, 1, 31), QTime(10, 0)));
    ~CapturaRelatorios();
    CapturaRelatorios(const CapturaRelatorios&) = delete;
    CapturaRelatorios& operator=(const CapturaRelatorios&) = delete;

    const std::vector<report::PageModel>& paginas() const { return paginas_; }
    const std::vector<report::ReportDef>& definicoes() const { return definicoes_; }
    // Every text of every page of the last report, page after page.
    QStringList textos() const;

  private:
    TDM& dm_;
    std::function<void(report::Report&)> anterior_;
    std::vector<report::PageModel> paginas_;
    std::vector<report::ReportDef> definicoes_;
};
