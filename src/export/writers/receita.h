#pragma once

struct ContextoGeracao;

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
