#pragma once

#include <QString>

class GeraOrdax;
class TDM;
struct ContextoGeracao;

// Configuration checks made before any file is written: the funding-source codes of budget and
// bank records against the court's lists, each revenue's source against its nature (the court
// table KAVRO_VALIDA_FONTE_REC.XML), budgeted against available sources, the court's fields of
// bank accounts and their classification. Every fault is a row of the error log and counts in
// TotalErros; the checks never stop by themselves (the run decides on TotalErros afterwards).
//
// Checks that need the run's entity (or, in a monthly run, its month) are skipped when the run
// has none: the run itself stops such a run with its own message.
class ChecagensConfiguracao {
  public:
    // Anual: the annual set (otherwise the monthly one). PastaTabelas: the court tables' folder.
    ChecagensConfiguracao(GeraOrdax& kit, TDM& dm, bool Anual, const QString& PastaTabelas);

    // Every check in its order.
    void Executa();

    void FontesDeRecurso();       // source codes against the fixed lists
    bool FonteNaturezaReceita();  // false when the court table is missing
    void OrcamentoDisponivel();   // budget against available sources
    void ContasTce();             // the court's agency and account fields
    void ClassificacaoContas();   // the court's classification of the entity's accounts

    // The fixed lists, searched as texts.
    static const QString kGrupos;
    static const QString kEspecificacoes;
    static const QString kDetalhamentos;
    // "1112.50.01" from "11125001"; a deduction "917210102" gives "91721.01.02".
    static QString ChaveReceita(const QString& CodigoMs);

  private:
    bool mensal() const { return !anual_; }
    bool temEntidade() const;
    bool temMes() const;
    QString condicaoEncerramento() const;

    GeraOrdax& kit_;
    TDM& dm_;
    bool anual_;
    QString pastaTabelas_;
};

// The step of the run; the court tables are looked for in the folder of path code "TD".
void ChecagensConfiguracaoGeracao(ContextoGeracao& contexto);
