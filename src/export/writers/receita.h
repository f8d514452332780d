#pragma once

#include <QHash>
#include <QString>

struct ContextoGeracao;
class GeraOrdax;
namespace db {
class Decimal;
}

// The revenue files of the monthly set (folder BALANCETE).

// REC + MesAno + .TXT: one record 10 per revenue rubric (updated budget, revenue of the month and
// accumulated up to its end), under it one record 11 per bank account that received the rubric's
// revenue in the month and under each of those one record 12 per source of funds. Everything is
// gathered and checked first and written afterwards, so its log rows all carry line 1. Feeds the
// bank-balance register (column "REC") and, with the chart-of-accounts option, the accounting-entry
// keys (file code "01").
void Gera_REC(ContextoGeracao& c);

// ARE + MesAno + .TXT: the revenue annulments of the month (negative entries of ordinary rubrics),
// one record 10 per rubric and, under it, a record 11 and a record 12 per bank account and source
// of funds, all amounts positive. Written while read; feeds the bank-balance register (column
// "ARE").
void Gera_ARE(ContextoGeracao& c);

// ---- shared with the annual revenue file

// The court's revenue table (the form's CdsREC). The suite keeps a revenue item's court code
// without dots (RECDIS.COD_MS) while the table's codes are dotted, so a rubric is looked up by the
// code as it stands and, failing that, by the table's code without its dots.
class TabelaReceitas {
  public:
    struct Natureza {
        QString especificacao;  // trimmed
        bool sintetica = false;
    };

    // Loads the table of the run's table folder.
    explicit TabelaReceitas(ContextoGeracao& c);

    const Natureza* procura(const QString& rubrica) const;

  private:
    QHash<QString, Natureza> porCodigo_, semPontos_;
};

// The rubric check against the court's table: logs a rubric missing from it, or a synthetic one
// with an amount above zero. Answers the rubric's name (blank when missing).
QString validaRubricaRec(GeraOrdax& k, const TabelaReceitas& tabela, const QString& rubrica,
                         const db::Decimal& valorPasso);

// The two checks of a source of funds, logged at the current line: its group (first character "1"
// or "2") and characters 2-3 against the court's table of sources; `resolverEspecificacao` tells
// where to correct the latter.
void validaGrupoEspecificacaoFonte(ContextoGeracao& c, const QString& fonte,
                                   const QString& resolverEspecificacao);
