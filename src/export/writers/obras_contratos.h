#pragma once

struct ContextoGeracao;

// The monthly files of public works and contracts.

// COB + MesAno: one record 10 per work registered for the entity, whatever its dates or state,
// with its position, unit of measure, address and its first inspector (by inspector code).
void Gera_COB(ContextoGeracao& c);

// CON + MesAno: per contract signed in the month or amended in the month a record 10, then its
// works (11), term extensions (21), value increases with the running contract value (22) and
// rescissions (23) of the month.
void Gera_CON(ContextoGeracao& c);
