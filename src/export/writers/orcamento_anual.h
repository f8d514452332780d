#pragma once

struct ContextoGeracao;

// The budget-law and budget files of the annual set (folder PPA_LDO_LOA).

// LDO + year + .TXT ("LDO   - ARQUIVO DAS LEIS DE DIRETRIZES ORÇAMENTÁRIAS E METAS FISCAIS"): per
// guidelines law, record 10 (number and date) and 11 (publication); then record 20 (the fiscal
// goals of ldo_meta) and one record 21 per row of the year's bimonthly revenue goals. With at least
// one law it also looks for the LDO, LOA and PPA law documents in the output folder (an advertence
// for each one missing). Lines of 318 characters.
void Gera_LDO(ContextoGeracao& c);

// LOC + year + .TXT ("LOC   - ARQUIVO DAS LEIS DO ORÇAMENTO E PERCENTUAIS"): record 10 (budget law,
// date and percentage) and 11 (publication) from the budget parameters; lines of 318.
void Gera_LOC(ContextoGeracao& c);

// REC + year + .TXT ("REC   - ARQUIVO DAS RECEITAS DO ORÇAMENTO"): one record 10 per entity and
// court revenue code with a budgeted amount other than zero, each followed by one record 11 per
// source of funds; amounts unsigned; all entities. Lines of 133.
void Gera_REC_PPA(ContextoGeracao& c);

// DSP + year + .TXT ("DSP   - ARQUIVO DAS DESPESAS DO ORÇAMENTO"): one record 10 per entity and
// budget action with its expense element, each followed by one record 11 per source of funds; all
// entities. When AMP ran in the same run, every action is checked against the plan's actions
// register. Lines of 46.
void Gera_DSP(ContextoGeracao& c);
