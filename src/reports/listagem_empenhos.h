#pragma once

// The commitments listing without widgets: commitments, liquidations or payments filtered by a
// wide set of conditions, sorted and grouped by up to six levels, with a total per group and a
// grand total. The statement (SelecaoEmpenhos, SqlListagemEmpenhos), the grouping
// (OpcoesAgrupamento), the built-in design and the run (ListagemEmpenhos) that the form
// TFrmEmpPorCod drives.

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/sql_provider.h"
#include "platform/report/dataset_pipeline.h"
#include "platform/report/report.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class TDM;

// ---------------------------------------------------------------------------------------------
// Selection and statement

enum class TipoListagem { Empenhado = 0, Liquidado = 1, Pago = 2 };

// What the screen's controls hold at the run. Texts are as the controls give them; the three
// masked codes keep their separators and a blank for every position not typed.
struct SelecaoEmpenhos {
    int entidade = 0;   // REntidade: 0 Consolidado, 1 Entidade, 2 Grupo
    QString empresa;    // editempresa
    QString grupo;      // edgrupo
    QString nomeGrupo;  // LBLGRUPO
    TipoListagem tipo = TipoListagem::Empenhado;
    QDate dataInicial, dataFinal;              // null: no date
    QString textoDataInicial, textoDataFinal;  // as the date edits show them (report title)
    bool orc = true, extra = false, restos = false;
    QStringList ens, tpem, listaemp;  // checked items
    QString local, funcional, categoria;
    QString fonteInduso, fonteGrupo, fonteCodigo;  // Edit1, Edit2, Edit3
    QString vinGrupo, vinCodigo;
    QString fundo;
    QString contaDebito, contaCredito;
    QString fornecedorDe, fornecedorAte;
    QString folhaDe, folhaAte;
    QString cpf;
    bool incorpa = false;  // CkIncorpa

    // Report choices: captions of the six grouping lists, the optional title, "Exibir
    // Discriminação" and "Mostrar Empenhos".
    std::array<QString, 6> agrupamento;
    QString titulo;
    bool discriminacao = false;
    bool mostraEmpenhos = true;
};

// Empty texts of the masked functional and category codes (trimmed).
extern const QString FuncionalVazio;   // ".   .    .    ."
extern const QString CategoriaVazia;   // ". .  .  .  ."
extern const QString CategoriaVazia5;  // ". .  .  ." (the design mask)

// Date column of a listing kind (filters and field DT).
QString ColunaDataListagem(TipoListagem tipo);
// " DESPES ", " DESPES INNER JOIN VIEWLIQ ...", ...
QString ClausulaFromListagem(TipoListagem tipo);
// "EMPENHADA", "LIQUIDADA", "PAGA".
QString TituloValorListagem(TipoListagem tipo);
// A date of the filters: "mm/dd/yyyy".
QString DataSqlListagem(const QDate& data);

// The conditions of the selection in list order, each only when its control holds something;
// `condicaoEntidade` is the entity condition of the run (empty for none). Texts from free edits
// reach the SQL with their quotes doubled; number bounds only when they are whole numbers.
QStringList CondicoesListagem(const SelecaoEmpenhos& s, const QString& condicaoEntidade);
// The whole statement of the listing.
QString SqlListagemEmpenhos(const SelecaoEmpenhos& s, const QString& condicaoEntidade);

// The CPF of a per-diem row written for the supplier search: the first 11 characters with a dot
// after the third and the sixth and a hyphen before the last two.
QString FormataCpfDiaria(const QString& cpf);

// ---------------------------------------------------------------------------------------------
// Grouping

struct OpcaoAgrupamento {
    QString legenda;  // list item
    QString campo;    // field of the listing that the level groups by
};
// The 21 options in list order.
const std::vector<OpcaoAgrupamento>& OpcoesAgrupamento();
// Field of an option's caption; empty for an empty or unknown caption.
QString RetornaNomeLogicoCampo(const QString& CampoCombo);
// Items of list `nivel` (1 to 6) when it opens: an empty item, then every option that is not the
// text of one of the other five lists.
QStringList ItensAgrupamento(int nivel, const std::array<QString, 6>& textos);
// Index field names of the listing: the chosen fields in list order joined by ";", then
// ";DT;NEMPG"; empty when no level is chosen.
QString OrdemAgrupamento(const std::array<QString, 6>& campos);

// ---------------------------------------------------------------------------------------------
// Report

// Pipelines of the report.
extern const QString PipelineListagem;  // "ppDBPipeline1"
extern const QString PipelineCliente;   // "DbpCliente"
extern const QString PipelineLogo;      // "ppLogo"

// The built-in design of RELATORIO: A4 portrait, six groups (outermost first ppGroup4,
// ppGroup6, ppGroup5, ppGroup1, ppGroup2, ppGroup3), each header with its caption, code, name
// and the group's total computed ahead; detail ppDetailBand4; summary "TOTAL GERAL".
report::ReportDef DefinicaoListagemEmpenhos();

// Group levels 1 to 6 of a definition (group name, header band, components).
struct NivelGrupo {
    QString grupo, cabecalho, codigo, descricao, nome, total;
};
const std::array<NivelGrupo, 6>& NiveisGrupo();

// Configures the six groups for the chosen fields and captions (an empty field hides its
// header). Raises report::ReportError naming a component the definition lacks.
void ConfiguraGrupos(report::ReportDef& def, const std::array<QString, 6>& campos,
                     const std::array<QString, 6>& legendas);
// Description line and detail rows.
void AjustaDetalhe(report::ReportDef& def, bool discriminacao, bool mostraEmpenhos);
// Payment-order column and value heading of a kind.
void AjustaTipoListagem(report::ReportDef& def, TipoListagem tipo);
// "EMPENHOS DE ... A ...", the kind's title, or the typed title when there is one.
QString TituloListagem(const SelecaoEmpenhos& s);

// The message of a failed group configuration, before the error's text.
extern const QString AvisoLayoutAgrupamento;

// ---------------------------------------------------------------------------------------------
// The run, without widgets

class ListagemEmpenhos {
  public:
    explicit ListagemEmpenhos(TDM& dm);
    ~ListagemEmpenhos();
    ListagemEmpenhos(const ListagemEmpenhos&) = delete;
    ListagemEmpenhos& operator=(const ListagemEmpenhos&) = delete;

    enum class Resultado { Impresso, SemEmpresa, SemDados };

    // BtnImprimirClick: grouping, stored layout, detail settings, entity condition, query, the
    // per-diem filter and the print through RBPrint. Database errors leave as exceptions.
    Resultado Executa(const SelecaoEmpenhos& s);

    // The entity condition of the run; nullopt when the entity must be typed and is not (the
    // message was shown).
    std::optional<QString> CondicaoEntidade(const SelecaoEmpenhos& s);

    // The report, kept for the whole showing of the form (a loaded layout stays in it).
    report::Report& RELATORIO() { return *relatorio_; }
    // The statement of the last run.
    const QString& ultimoSql() const { return ultimoSql_; }

    ds::ClientDataset Query1{QStringLiteral("Query1")};
    ds::ClientDataset LOOKUNIDADE{QStringLiteral("LOOKUNIDADE")};
    ds::ClientDataset LOOKACAO{QStringLiteral("LOOKACAO")};
    ds::ClientDataset LOOKCATEC{QStringLiteral("LOOKCATEC")};
    ds::ClientDataset LOOKORDPG{QStringLiteral("LOOKORDPG")};

    // Handlers of the report (bound by name, so stored layouts bind them too).
    static void ppLabel9Print(report::EventArgs& a);
    static void ppLabel11Print(report::EventArgs& a);

  private:
    void defineCampos();
    void abreConsulta(const QString& sql, const QString& ordem);
    void Query1CalcFields(ds::ClientDataset& d);
    void ligaManipuladores();

    TDM& dm_;
    ds::SqlProvider DspQuery1;
    std::vector<std::unique_ptr<ds::SqlProvider>> lookups_;
    std::unique_ptr<report::Report> relatorio_;
    report::DatasetPipeline ppDBPipeline1, DbpCliente, ppLogo;
    QHash<QString, QString> nomesCpf_;
    QString ultimoSql_;
    // Page header of the run.
    QString nomeEntidade_, enderecoEntidade_, cnpjEntidade_, titulo_;
    bool mostraLogo_ = false;
};
