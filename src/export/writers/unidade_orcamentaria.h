#pragma once

struct ContextoGeracao;

// The budget-unit file UOC of both sets ("UOC   - ARQUIVO DAS UNIDADES ORÇAMENTÁRIAS").

// Annual set: UOC + year + .TXT, one record 10 per entity with plan actions (new, or included by a
// law in force on 1 January of the year), ordered by organ and unit code; lines of 64 characters.
void Gera_UOC_PPA(ContextoGeracao& c);

// Monthly set: UOC + MesAno + .TXT, one record 10 per organ/unit pair of the exported entity (the
// window's organ and unit, and the former pair of each organ change), each followed by the
// entity's responsible persons: records 11 (manager or expense officer), 12 (accountant),
// 13 (internal control) and 14 (legal officer); lines of 390 characters.
void Gera_UOC(ContextoGeracao& c);
