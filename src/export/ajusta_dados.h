#pragma once

#include <QString>

class GeraOrdax;
class TDM;
struct ContextoGeracao;

// Pre-generation fix-ups: data the court requires that is derived from the suite's own records
// and stored back before any file is written, so that the writers read it like any other column.
//
//  A. (only with "Adaptar movimentação bancária para Detalhamento por Fonte de Recurso") moves the
//     discount entries of payment orders paid from the cash account to the order's bank account,
//     with the entity's journal lock lifted meanwhile;
//  B. fills the court's agency and account fields of bank accounts that lack them;
//  C. numbers the month's expense documents that are not fiscal notes with the entity's counters
//     of TCE_CONTROLE, and in the first month of numbering the documents of the earlier months.
//
// Every statement runs in one transaction, committed only when all of them succeed; on a failure
// everything is rolled back (the journal lock included) and the error goes to the caller. Parts
// that need an entity are skipped without one; part C is skipped without a month.
class AjustaDados {
  public:
    AjustaDados(GeraOrdax& kit, TDM& dm);

    // Always true (the caller's contract); a database error is raised.
    bool Ajusta_Dados_Geracao(bool detalhamento);

    // The parts one by one (each runs in the caller's transaction, if any).
    void MoveDescontos();
    void PreencheContasTce();
    void NumeraDocumentos();

  private:
    QString E() const;
    void executa(const QString& sql);
    void numeraMesesAnteriores(int mes);

    GeraOrdax& kit_;
    TDM& dm_;
};

// The step of the run (ContextoGeracao carries the window's choices).
bool Ajusta_Dados_Geracao(ContextoGeracao& contexto);
