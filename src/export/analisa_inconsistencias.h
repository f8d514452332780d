#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TDM;
struct ContextoGeracao;

// The inconsistency analysis of a monthly run: fourteen checks of the entity's data that the
// court's receiving system would reject. Each check with findings adds its heading and finding
// lines to Memo (the analysis window's memo); checks without findings leave no trace. The
// analysis changes no data except the court codes of units of measure (check 12).
class AnaliseInconsistencias {
  public:
    explicit AnaliseInconsistencias(TDM& dm);

    QString EmpresaGeracao;
    bool CheckCnpjCpf = true;             // "Validar CNPJ/CPF dos Fornecedores"
    bool CheckFornecedorContrato = true;  // "Validar Códigos dos Fornecedores no Contrato"
    QString PastaTabelas;                 // the court tables' folder; empty: none to compare with
    std::optional<QString> Unidade;       // the window's unit (none: the entity's own)
    bool CheckDotacao2012 = false;        // "Preservar Dotação Antiga"
    bool CheckGerarPlanoConta = true;     // "Gerar Arquivos do Plano de Contas"
    // Whether the run writes the file of a code ("PCT", "UOC", ...); none: every file. The checks
    // of stored values name only what a file of the run would carry.
    std::function<bool(const QString& codigo)> ArquivoSelecionado;

    // The memo's lines.
    QStringList Memo;
    // Lets the window answer between checks and while their rows are read (none: nothing).
    std::function<void()> processaEventos;

    // True when at least one check found something. Without an entity or a month there is
    // nothing to analyse (false).
    bool Analisa_Inconsistencias(const QString& Mes);
    // Appends a blank line, the lines of Lista and a blank line to Memo, then clears Lista.
    void Mostra_Analise(QStringList& Lista);

    // The court's unit-of-measure code for a description and abbreviation; empty when no rule
    // matches.
    static QString CodigoUnidadeMedida(const QString& Descricao, const QString& Sigla);

  private:
    void abre(const QString& sql);
    QString campo(const char* nome);
    void fecha(QStringList& lista);

    void fornecedores();
    void reforcos();
    void unidadeObra();
    void obras();
    void fornecedorContrato();
    void vigenciaContratos();
    void publicacaoContratos();
    void historicoOrdens();
    void fichasExtra();
    void restosPagar();
    void saldoContasCorrentes();
    void unidadesMedida();
    void fonteDespesas();
    // Values stored outside the domain the court files give them (typed before the screens checked
    // them, or written by the suite's other modules), each named with the screen that mends it.
    void dominioPlanoContas();   // analise_dominio_contas.cpp
    void dominioCodigos();       // analise_dominio_codigos.cpp
    void dominioRestos();        // analise_dominio_restos.cpp
    void contasSemCodigo();      // analise_dominio_contas.cpp
    void lancamentosSemConta();  // analise_dominio_contas.cpp
    bool gera(const char* codigo) const;
    void fechamento();

    TDM& dm_;
    QString E_, MM_;
    bool achou_ = false;
};

// Shows the analysis window modally with the memo's lines. Tests replace it so that nothing
// blocks on a modal window; the default (installed with the run's steps) shows TFrmAnalise.
using MostraJanelaAnaliseFn = std::function<void(const QStringList& linhas)>;
MostraJanelaAnaliseFn& MostraJanelaAnalise();

// The step of the run: analyses the month; with findings shows them and answers true (stop).
bool Analisa_Inconsistencias(ContextoGeracao& contexto);
