#pragma once

#include "platform/db/decimal.h"

#include <QString>

#include <vector>

struct ContextoGeracao;

// CTB + MesAno: the entity's bank and cash accounts with their balances of the month. Per account
// one record 10 (opening balance, inflows, outflows, closing balance) followed by one record 11
// per source of funds; then one record 90 with the organ and unit's financial balances and one
// record 91 per source of funds. Every record 11 registers its inflow and outflow under "CTB" in
// the bank-balance register, so the run writes this file last. Lines of 96 characters.
void Gera_CTB(ContextoGeracao& c);

// The six balances of one row of records 90 and 91: brought from the previous exercise (entries
// of 1 January) and carried to the following month, each split into cash, movement accounts and
// linked accounts. FonteRecurso is empty on the organ and unit's own row.
struct SaldosFinanceiros {
    QString Orgao, Unidade, FonteRecurso;
    db::Decimal VlSaldoExercAntCaixa, VlSaldoExercAntBanco, VlSaldoExercAntVinculado;
    db::Decimal VlSaldoMesSegCaixa, VlSaldoMesSegBanco, VlSaldoMesSegVinculado;
};

// The balance accumulators behind records 90 (per organ and unit) and 91 (per organ, unit and
// source of funds). An account type chooses the column: "01" movement accounts, "02", "04" and
// "05" linked accounts, "03" cash; any other type creates the row and changes nothing.
class SaldosBalanceteFinanceiro {
  public:
    void Soma_Saldo_Exercicio_Anterior(const QString& Orgao, const QString& Unidade, const QString& TipoConta,
                                       const db::Decimal& Valor);
    void Soma_Saldo_Mes_Seguinte(const QString& Orgao, const QString& Unidade, const QString& TipoConta,
                                 const db::Decimal& Valor);
    void Soma_Saldo_Exercicio_Anterior_Fonte(const QString& Orgao, const QString& Unidade,
                                             const QString& FonteRecurso, const QString& TipoConta,
                                             const db::Decimal& Valor);
    void Soma_Saldo_Mes_Seguinte_Fonte(const QString& Orgao, const QString& Unidade,
                                       const QString& FonteRecurso, const QString& TipoConta,
                                       const db::Decimal& Valor);

    // Rows in the order of their first addition.
    const std::vector<SaldosFinanceiros>& Orgaos() const { return orgaos_; }  // record 90
    const std::vector<SaldosFinanceiros>& Fontes() const { return fontes_; }  // record 91

  private:
    static SaldosFinanceiros& linha(std::vector<SaldosFinanceiros>& tabela, const QString& Orgao,
                                    const QString& Unidade, const QString& FonteRecurso);
    static void soma(SaldosFinanceiros& s, bool exercicioAnterior, const QString& TipoConta,
                     const db::Decimal& Valor);

    std::vector<SaldosFinanceiros> orgaos_;
    std::vector<SaldosFinanceiros> fontes_;
};
