#pragma once

#include "export/export_view.h"

// What the run does to the export window besides the file list and progress (ExportView).
class JanelaGeracao : public ExportView {
  public:
    enum class Aba { Geracao, Escolha, Log, Saldos, Sql, Solucoes };

    virtual void focaTipo() = 0;
    virtual void focaMes() = 0;
    virtual void focaEntidade() = 0;
    virtual void focaOrgao() = 0;
    virtual void focaUnidade() = 0;
    virtual void abreDialogoPasta() = 0;
    virtual void habilitaConfirmar(bool sim) = 0;
    virtual void habilitaMes(bool sim) = 0;
    virtual void habilitaZipar(bool sim) = 0;
    virtual void limpaOrgaoUnidade() = 0;
    virtual void mostraAba(Aba aba, bool ativa) = 0;
    virtual void ativaPrimeiraPagina() = 0;
    virtual void limpaSql() = 0;
    virtual void limpaListaArquivos() = 0;
    virtual void iniciaProgresso(int partesTotal) = 0;
    virtual void limpaRotulosProgresso() = 0;
    // The run's outcome on the log grid and the balance grid (first row selected).
    virtual void mostraLog() = 0;
};

// A window with no screen behind it (tests, benchmarks): what only a screen shows (focus, enabled
// states, pages, progress labels, the log grids) is ignored. `Base` is JanelaGeracao or a class
// built on it that records the file list and progress.
template <class Base = JanelaGeracao>
class JanelaSemTela : public Base {
  public:
    using Aba = JanelaGeracao::Aba;
    void focaTipo() override {}
    void focaMes() override {}
    void focaEntidade() override {}
    void focaOrgao() override {}
    void focaUnidade() override {}
    void abreDialogoPasta() override {}
    void habilitaConfirmar(bool) override {}
    void habilitaMes(bool) override {}
    void habilitaZipar(bool) override {}
    void limpaOrgaoUnidade() override {}
    void mostraAba(Aba, bool) override {}
    void ativaPrimeiraPagina() override {}
    void limpaSql() override {}
    void limpaListaArquivos() override {}
    void iniciaProgresso(int) override {}
    void limpaRotulosProgresso() override {}
    void mostraLog() override {}
};
